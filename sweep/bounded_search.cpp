/*
 * Runs NLopt on the unit cube and keeps a record of the search beside it. boundedSearch checks the
 * parameters, maps the starts to [0, 1] and hands NLopt the callback evaluate, which maps each
 * point back, calls the function and notes the least value through the shared State. The best
 * point is taken from that record, not from what NLopt returns, so it survives a search ended by
 * an exception.
 */
#include "sweep/bounded_search.hpp"

#include <cmath>
#include <exception>
#include <nlopt.hpp>
#include <stdexcept>

namespace canal::sweep {
namespace {

struct State {
    const std::vector<SearchParameter>* parameters;
    const SearchFunction* f;
    const SearchSettings* settings;
    SearchResult* result;
    std::exception_ptr failure;  // an exception of f, thrown again after the search
    std::vector<double> point;
};

// With bounds 0.01 and 0.08, u = 0.5 gives 0.01 + 0.5 * 0.07 = 0.045. The gradient argument is
// unnamed since both algorithms used do without it.
double evaluate(unsigned n, const double* u, double*, void* data) {
    State& s = *static_cast<State*>(data);
    const std::vector<SearchParameter>& p = *s.parameters;
    for (unsigned i = 0; i < n; ++i) {
        // Clamped: NLopt keeps to the bounds, but its last bit may not.
        const double unit = std::fmin(1.0, std::fmax(0.0, u[i]));
        s.point[i] = p[i].low + unit * (p[i].high - p[i].low);
    }
    std::optional<double> value;
    try {
        // Counted before the call, so that an evaluation that throws counts too.
        ++s.result->evaluations;
        value = (*s.f)(s.point);
    } catch (const SearchStopped&) {
        s.result->stopped = true;
        throw nlopt::forced_stop();
    } catch (...) {
        s.failure = std::current_exception();
        throw nlopt::forced_stop();
    }
    // NaN and infinity count as no value; failedValue steers NLopt but is not recorded as a best
    // value.
    if (!value || !std::isfinite(*value)) return s.settings->failedValue;
    if (!s.result->found || *value < s.result->value) {
        s.result->found = true;
        s.result->value = *value;
        s.result->best = s.point;
    }
    return *value;
}

const char* describe(nlopt::result r) {
    switch (r) {
        case nlopt::SUCCESS: return "ended";
        case nlopt::STOPVAL_REACHED: return "reached the value sought";
        case nlopt::FTOL_REACHED: return "the value changes no more";
        case nlopt::XTOL_REACHED: return "the parameters change no more";
        case nlopt::MAXEVAL_REACHED: return "made the most evaluations allowed";
        case nlopt::MAXTIME_REACHED: return "ran out of time";
        default: return "failed";
    }
}

}  // namespace

SearchResult boundedSearch(const std::vector<SearchParameter>& parameters, const SearchFunction& f,
                           const SearchSettings& settings) {
    if (parameters.empty()) throw std::invalid_argument("no parameter to search");
    for (const SearchParameter& p : parameters) {
        // Written as a negation so that a NaN bound is refused too.
        if (!(p.low < p.high)) throw std::invalid_argument(p.name + ": the low bound is not below the high one");
        if (!(p.start >= p.low && p.start <= p.high)) throw std::invalid_argument(p.name + ": the start is outside the bounds");
    }
    const unsigned n = static_cast<unsigned>(parameters.size());
    SearchResult result;
    State state{&parameters, &f, &settings, &result, nullptr, std::vector<double>(n)};

    nlopt::opt opt(n >= 2 ? nlopt::LN_BOBYQA : nlopt::LN_NELDERMEAD, n);
    opt.set_lower_bounds(std::vector<double>(n, 0.0));
    opt.set_upper_bounds(std::vector<double>(n, 1.0));
    opt.set_min_objective(evaluate, &state);
    opt.set_xtol_abs(settings.tolerance);
    opt.set_maxeval(settings.mostEvaluations);
    std::vector<double> u(n);
    // A start of 0.03 in 0.01 to 0.08 becomes 0.02 / 0.07, about 0.286. The division relies on low
    // being below high.
    for (unsigned i = 0; i < n; ++i) u[i] = (parameters[i].start - parameters[i].low) / (parameters[i].high - parameters[i].low);
    // The first steps: a quarter of each range.
    opt.set_initial_step(std::vector<double>(n, 0.25));

    double last = 0.0;
    try {
        const nlopt::result how = opt.optimize(u, last);
        result.exhausted = how == nlopt::MAXEVAL_REACHED;
        result.how = describe(how);
    } catch (const nlopt::forced_stop&) {
        // Empty after SearchStopped, set for another exception of the function.
        if (state.failure) std::rethrow_exception(state.failure);
        result.how = "stopped";
    } catch (const nlopt::roundoff_limited&) {
        result.how = "limited by rounding";  // the best point is still the best seen
    } catch (const std::runtime_error&) {
        // This handler comes last since NLopt's two exceptions above derive from
        // std::runtime_error and would end here.
        if (state.failure) std::rethrow_exception(state.failure);
        result.how = "failed";
    }
    if (result.found) {
        result.onBound.resize(n);
        for (unsigned i = 0; i < n; ++i) {
            const SearchParameter& p = parameters[i];
            // For 0.01 to 0.08 and a tolerance of 1e-4 the margin is 7e-6. When no value was
            // found, best is empty and onBound stays so.
            const double margin = settings.tolerance * (p.high - p.low);
            result.onBound[i] = result.best[i] - p.low <= margin || p.high - result.best[i] <= margin;
        }
    }
    return result;
}

}  // namespace canal::sweep
