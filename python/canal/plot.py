"""Run.plot(): the panels of canal-results drawn with matplotlib."""

PANELS = (("Q_m3s", "Q (m3/s)"), ("H_m", "H (m)"), ("U_ms", "U (m/s)"))


def plot_report(report, axes=None):
    """Discharge, depth and velocity against time, one line per station of the
    table, the peak discharge of each marked as the summary finds it."""
    import matplotlib.pyplot as plt

    table = report.table
    summary = report.summary()
    if axes is None:
        figure, axes = plt.subplots(3, 1, sharex=True, figsize=(8, 8))
    else:
        figure = axes[0].figure
    for (column, label), ax in zip(PANELS, axes):
        for station, rows in table.groupby("station", sort=True):
            node, x = rows["node"].iloc[0], rows["x_m"].iloc[0]
            ax.plot(rows["time_s"], rows[column], label=f"node {node}, x = {x:g} m")
        ax.set_ylabel(label)
        ax.grid(True, alpha=0.3)
    peaks = summary.dropna(subset=["peak_Q_m3s", "peak_time_s"])
    axes[0].plot(peaks["peak_time_s"], peaks["peak_Q_m3s"], "kv", label="peaks")
    axes[0].legend(fontsize="small")
    axes[-1].set_xlabel("t (s)")
    title = f"{report.path.rsplit('/', 1)[-1]}: {report.end}"
    if report.stable is False:
        title += " (unstable: do not use these results)"
    axes[0].set_title(title)
    return figure
