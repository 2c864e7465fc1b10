/*
 * Runs canal on one answer file, reads its report back into a Run, and works out from that Run the
 * figures of the validation chapter. runCase comes first: it starts the program in a temporary
 * folder, then reads the report in two passes, one for the summary and one for the rows. The other
 * functions take a finished Run by const reference and return plain structs, so they share no
 * state and can be called in any order. peakAt is the common step of the wave figures: it joins
 * the extreme discharge of the summary with the depth and velocity of the row it came from.
 */
#include "docs/validation/cases.hpp"

#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>

namespace canal::validation {
namespace {

using results::ReportStream;

std::string decimals(double value, int digits) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", digits, value);
    return text;
}

constexpr double g = 9.81;  // m/s2

double area(double B, double Z, double h) { return (Z * h + B) * h; }
double topWidth(double B, double Z, double h) { return B + 2 * Z * h; }
double discharge(double B, double Z, double Jf, double n, double h) {
    const double A = area(B, Z, h);
    const double R = A / (B + 2 * h * std::sqrt(Z * Z + 1));
    return A * std::pow(R, 2.0 / 3.0) * std::sqrt(Jf) / n;
}

// The speed dQ/dA of the uniform-flow rating curve at the normal depth of Q.
double kinematicSpeed(const results::ReportHeader& h, double Q) {
    const double B = h.B.value, Z = h.Z.value, Jf = h.Jf.value, n = h.n.value;
    // Bisection for the depth that carries Q. It relies on the discharge growing with depth and on
    // the answer lying between 0 and 100 m; a larger Q would end at 100. The 200 halvings go past
    // what a double can resolve, so no tolerance is needed.
    double low = 0.0, high = 100.0;
    for (int i = 0; i < 200; ++i) {
        const double mid = (low + high) / 2;
        (discharge(B, Z, Jf, n, mid) < Q ? low : high) = mid;
    }
    const double depth = (low + high) / 2, dh = 1e-6 * depth;
    // A central difference, with both dQ and dA taken over the same two depths, so the step dh
    // cancels out of dQ/dA.
    return (discharge(B, Z, Jf, n, depth + dh) - discharge(B, Z, Jf, n, depth - dh)) /
           (area(B, Z, depth + dh) - area(B, Z, depth - dh));
}

// Counts the digits after the point: "22.2" gives 1 and "126" gives 0.
int decimalsOf(const std::string& number) {
    const std::size_t point = number.find('.');
    return point == std::string::npos ? 0 : static_cast<int>(number.size() - point - 1);
}

}  // namespace

Run runCase(const Setup& setup, const std::string& name) {
    Run run;
    run.name = name;
    bool answersRead = false;
    const std::string answers = test::readFile(setup.casesDir + "/" + name + ".txt", &answersRead);
    if (!answersRead) {
        run.error = "cannot read the answers " + name + ".txt";
        return run;
    }
    try {
        run.folder = std::make_unique<test::TempDir>();
        // The exit status is only recorded; a status other than 0 does not set error, and the
        // report is read all the same.
        run.exitStatus = test::runExecutable({setup.canal}, answers, run.folder->path()).exitStatus;
    } catch (const std::exception& e) {
        run.error = std::string("cannot start canal: ") + e.what();
        return run;
    }
    run.reportPath = run.folder->file(name + "-results.txt");

    // Once for the summary, once for the rows: the stream is read through once.
    auto stream = std::make_unique<ReportStream>();
    results::ReportHeader header;
    if (!results::openReport(run.reportPath.c_str(), *stream, header, run.error)) return run;
    const bool summarised = results::summariseReport(*stream, header, run.summary, run.error);
    results::closeReport(*stream);
    if (!summarised) return run;

    if (!results::openReport(run.reportPath.c_str(), *stream, header, run.error)) return run;
    results::ReportRow row;
    results::ReportEnd end;
    // Both the end of the table and a failed read leave the loop; the rows read before a failure
    // stay in run.rows.
    results::ReadResult read;
    while ((read = results::readRow(*stream, row, end, run.error)) == results::ReadResult::row) run.rows.push_back(row);
    results::closeReport(*stream);
    return run;
}

NormalFlow normalFlow(const Run& run, const std::string& channel, const std::string& published) {
    NormalFlow f;
    f.caseName = run.name;
    f.channel = channel;
    f.published = published;
    const results::ShownValue& Qo = run.summary.header.Qo;
    if (!Qo.shown) return f;
    f.shown = std::string(Qo.view());
    // The shown value is rounded to as many decimals as the published text has, then compared as
    // text: 7.079 against "7.08" becomes "7.08" and agrees.
    f.rounded = decimals(Qo.value, decimalsOf(published));
    f.agrees = f.rounded == published;
    return f;
}

UniformKept uniformKept(const Run& run) {
    UniformKept u;
    u.caseName = run.name;
    u.rows = static_cast<long>(run.rows.size());
    u.normalEnd = run.summary.end.how == results::RunEnd::normal;
    // A run without rows also has rowsDiffering = 0, so that count means something only together
    // with rows.
    if (run.rows.empty()) return u;
    const results::ReportRow& first = run.rows.front();
    u.Q = std::string(first.Q[0].view());
    u.H = std::string(first.H[0].view());
    u.U = std::string(first.U[0].view());
    for (const results::ReportRow& row : run.rows) {
        bool same = true;
        // Compared as the report shows them, against the first row's station 1:
        // the flow is uniform along the channel and in time.
        for (std::size_t k = 0; k < 3; ++k)
            same = same && row.Q[k].view() == first.Q[0].view() && row.H[k].view() == first.H[0].view() &&
                   row.U[k].view() == first.U[0].view();
        // Adds one for a row with a difference, however many of its values differ. The first row
        // is tested too, since its stations 2 and 3 may differ from its station 1.
        u.rowsDiffering += !same;
    }
    return u;
}

Conservation conservation(const Run& run) {
    Conservation c;
    const results::ReportSummary& s = run.summary;
    c.inflowVolume = s.stations[0].floodVolume;
    c.outflowVolume = s.stations[2].floodVolume;
    c.known = s.outflowShareKnown;
    c.share = s.outflowShare;
    const results::ReportHeader& h = s.header;
    // The area of the triangle above the base flow: from 10 to 30 m3/s with a rise of 100 s and a
    // fall of 200 s, 20 * 300 / 2 = 3000 m3.
    c.exactInflow = (h.QMAX.value - h.Qo.value) * (h.TASC.value + h.TDEP.value) / 2;
    return c;
}

Peak peakAt(const Run& run, int station) {
    Peak p;
    const auto k = static_cast<std::size_t>(station);
    const results::Extreme& e = run.summary.stations[k].Q;
    p.x = run.summary.header.x[k].value;
    // The row index comes from the summary's pass and is used on the rows of the second pass, so
    // it is checked against their number. When it does not fit, found stays false, but x is
    // already set.
    if (!e.found || e.row < 0 || e.row >= static_cast<long>(run.rows.size())) return p;
    p.found = true;
    p.Q = e.value.value;
    p.T = e.time.value;
    p.U = run.rows[static_cast<std::size_t>(e.row)].U[k].value;
    p.H = run.rows[static_cast<std::size_t>(e.row)].H[k].value;
    return p;
}

Grid grid(const Run& run) {
    Grid g;
    const results::ReportHeader& h = run.summary.header;
    g.reaches = static_cast<int>(h.reaches.value);
    g.DX = h.DX.value;
    g.DT = h.DT.value;
    g.peaks = {peakAt(run, 1), peakAt(run, 2)};
    return g;
}

KinematicWave kinematicWave(const Run& run) {
    KinematicWave w;
    w.middle = peakAt(run, 1);
    w.end = peakAt(run, 2);
    // Without two peaks, the second later than the first, there is no travel time to divide by;
    // the speeds and ratios then stay 0.
    if (!w.middle.found || !w.end.found || w.end.T <= w.middle.T) return w;
    w.speed = (w.end.x - w.middle.x) / (w.end.T - w.middle.T);
    w.kinematic = 5.0 / 3.0 * (w.middle.U + w.end.U) / 2;
    w.ratio = w.speed / w.kinematic;
    const results::ReportHeader& h = run.summary.header;
    w.exact = (kinematicSpeed(h, w.middle.Q) + kinematicSpeed(h, w.end.Q)) / 2;
    w.attenuation = 1 - w.end.Q / w.middle.Q;
    const double B = h.B.value, Z = h.Z.value, H = w.middle.H;
    w.radiusShare = area(B, Z, H) / (B + 2 * H * std::sqrt(Z * Z + 1)) / H;
    return w;
}

StabilityBounds stabilityBounds(const Run& run, int station) {
    StabilityBounds b;
    b.peak = peakAt(run, station);
    // kappa divides by U, so the bounds stay 0 unless the water moves downstream at the peak.
    if (!b.peak.found || b.peak.U <= 0) return b;
    const results::ReportHeader& h = run.summary.header;
    const double H = b.peak.H, DX = h.DX.value;
    // The celerity uses the mean depth A / topWidth, which for a rectangle (Z = 0) is simply H.
    b.c = std::sqrt(g * area(h.B.value, h.Z.value, H) / topWidth(h.B.value, h.Z.value, H));
    b.kappa = 2 * g * h.Jf.value / b.peak.U;
    const double speed = b.c + b.peak.U;
    b.friction = b.kappa * DX * DX / (speed * speed);
    b.courant = DX / (4 * speed);
    return b;
}

ReferencePeak referencePeak(const Run& run, int station, double Qref, double Tref) {
    ReferencePeak r;
    r.caseName = run.name;
    r.Qref = Qref;
    r.Tref = Tref;
    r.canal = peakAt(run, station);
    r.x = r.canal.x;
    // Both references must be nonzero. A peak that was not found has Q = T = 0 and shows as a
    // difference of -1, that is -100 %.
    r.dQ = r.canal.Q / Qref - 1;
    r.dT = r.canal.T / Tref - 1;
    return r;
}

Stability stability(const Run& run) {
    Stability s;
    s.caseName = run.name;
    s.DT = run.summary.header.DT.value;
    s.end = results::describeRunEnd(run.summary.end.how);
    for (std::size_t k = 0; k < 3; ++k) s.oscillation[k] = run.summary.stations[k].oscillation;
    s.unstable = run.summary.unstable;
    s.last = peakAt(run, 2);
    return s;
}

}  // namespace canal::validation
