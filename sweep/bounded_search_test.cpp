// The bounded search of fit on functions whose least value is known: inside
// the bounds, on a bound, past points without a value, and ended at once.

#include <cmath>
#include <gtest/gtest.h>
#include <stdexcept>

#include "sweep/bounded_search.hpp"

namespace canal::sweep {
namespace {

double squared(double x) { return x * x; }

// Parameters of very different size, as a roughness and a peak discharge
// are: the least of a bowl at n = 0.031, peak = 27.5, and of a valley bent
// like Rosenbrock's.
TEST(SweepBoundedSearch, FindsTheLeastInsideTheBounds) {
    const std::vector<SearchParameter> two = {{"n", 0.01, 0.08, 0.03}, {"peak", 10.0, 60.0, 30.0}};
    struct Case {
        const char* what;
        SearchFunction f;
    };
    const Case cases[] = {
        {"bowl", [](const std::vector<double>& x) -> std::optional<double> {
             return squared(x[0] / 0.031 - 1.0) + squared(x[1] / 27.5 - 1.0);
         }},
        {"bent valley", [](const std::vector<double>& x) -> std::optional<double> {
             const double a = x[0] / 0.031, b = x[1] / 27.5;
             return squared(1.0 - a) + 10.0 * squared(b - a * a);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int calls = 0;
        const SearchResult r = boundedSearch(
            two,
            [&](const std::vector<double>& x) {
                ++calls;
                EXPECT_TRUE(x[0] >= 0.01 && x[0] <= 0.08 && x[1] >= 10.0 && x[1] <= 60.0);
                return c.f(x);
            },
            SearchSettings{400, 1e-6, 1e6});
        ASSERT_TRUE(r.found) << r.how;
        EXPECT_NEAR(r.best[0], 0.031, 0.031 * 1e-3) << r.how;
        EXPECT_NEAR(r.best[1], 27.5, 27.5 * 1e-3) << r.how;
        EXPECT_LT(r.value, 1e-6);
        EXPECT_EQ(r.evaluations, calls);
        EXPECT_FALSE(r.exhausted || r.stopped);
        EXPECT_EQ(r.onBound, (std::vector<bool>{false, false}));
    }

    // One parameter.
    const SearchResult one = boundedSearch(
        {{"n", 0.01, 0.08, 0.05}}, [](const std::vector<double>& x) { return std::optional(squared(x[0] - 0.031)); },
        SearchSettings{200, 1e-6, 1e6});
    ASSERT_TRUE(one.found) << one.how;
    EXPECT_NEAR(one.best[0], 0.031, 0.031 * 1e-3);
}

TEST(SweepBoundedSearch, SaysWhenTheLeastIsOnABound) {
    // Falling towards the upper bound of n; the peak's least inside.
    const SearchResult r = boundedSearch(
        {{"n", 0.01, 0.08, 0.03}, {"peak", 10.0, 60.0, 30.0}},
        [](const std::vector<double>& x) { return std::optional(-x[0] + squared(x[1] / 40.0 - 1.0)); },
        SearchSettings{300, 1e-6, 1e6});
    ASSERT_TRUE(r.found);
    EXPECT_NEAR(r.best[0], 0.08, 1e-6);
    EXPECT_NEAR(r.best[1], 40.0, 0.04);
    EXPECT_EQ(r.onBound, (std::vector<bool>{true, false}));
}

TEST(SweepBoundedSearch, PassesPointsWithoutAValue) {
    // No value above n = 0.05 (a run that stops); the least is at 0.045,
    // near them.
    int failed = 0;
    const SearchResult r = boundedSearch(
        {{"n", 0.01, 0.08, 0.03}},
        [&](const std::vector<double>& x) -> std::optional<double> {
            if (x[0] > 0.05) {
                ++failed;
                return std::nullopt;
            }
            return squared(x[0] / 0.045 - 1.0);
        },
        SearchSettings{200, 1e-6, 1e6});
    EXPECT_GT(failed, 0);
    ASSERT_TRUE(r.found) << r.evaluations << " " << r.how;
    EXPECT_NEAR(r.best[0], 0.045, 0.045 * 1e-3) << r.evaluations << " " << r.how;
    EXPECT_LT(r.value, 1e-6);
}

TEST(SweepBoundedSearch, EndsOnStopOrTheMostEvaluations) {
    // Stopped at the fifth evaluation: the best of the four before.
    std::vector<double> seen;
    const SearchResult stopped = boundedSearch(
        {{"n", 0.01, 0.08, 0.03}, {"peak", 10.0, 60.0, 30.0}},
        [&](const std::vector<double>& x) -> std::optional<double> {
            if (seen.size() == 4) throw SearchStopped{};
            seen.push_back(squared(x[0] - 0.05) + squared(x[1] - 50.0));
            return seen.back();
        },
        SearchSettings{});
    EXPECT_TRUE(stopped.stopped);
    EXPECT_EQ(stopped.evaluations, 5);
    ASSERT_TRUE(stopped.found);
    EXPECT_EQ(stopped.value, *std::min_element(seen.begin(), seen.end()));

    const SearchResult exhausted = boundedSearch(
        {{"n", 0.01, 0.08, 0.03}, {"peak", 10.0, 60.0, 30.0}},
        [](const std::vector<double>& x) { return std::optional(squared(x[0] - 0.05) + squared(x[1] / 50.0 - 1.0)); },
        SearchSettings{7, 1e-9, 1e6});
    EXPECT_TRUE(exhausted.exhausted);
    EXPECT_EQ(exhausted.evaluations, 7);

    // Another exception of the function goes through; bad parameters are refused.
    EXPECT_THROW(boundedSearch({{"n", 0.01, 0.08, 0.03}},
                               [](const std::vector<double>&) -> std::optional<double> { throw std::logic_error("x"); },
                               SearchSettings{}),
                 std::logic_error);
    const SearchFunction zero = [](const std::vector<double>&) { return std::optional(0.0); };
    EXPECT_THROW(boundedSearch({}, zero, SearchSettings{}), std::invalid_argument);
    EXPECT_THROW(boundedSearch({{"n", 0.08, 0.01, 0.03}}, zero, SearchSettings{}), std::invalid_argument);
    EXPECT_THROW(boundedSearch({{"n", 0.01, 0.08, 0.09}}, zero, SearchSettings{}), std::invalid_argument);
}

}  // namespace
}  // namespace canal::sweep
