#pragma once
// The lines of text in the heading of an overlay of reports, laid out to
// the width of the figure: a long file name moves to a line of its own, and
// one wider than a line is shortened in its middle.

#include <string>
#include <vector>

namespace canal::results {

/// How wide `text` (UTF-8) is drawn, in widths of an average small letter
/// of the figure's font: narrow letters and punctuation count about half,
/// m and w and the capitals M and W half as much again, other capitals,
/// digits and signs a little more than a small letter, and a character
/// beyond ASCII as wide as a capital M.
double drawnWidth(const std::string& text);

/// The widest line of an overlay's heading (in drawnWidth): the width
/// between its margins holds some 142.
inline constexpr double overlayHeadingWidth = 135;

/// `name` as it is when it is drawn at most `width` wide, else its
/// beginning and its end (where names of a series differ) about an ellipsis
/// "…", as much of each as fits in `width`.
std::string shortenedInMiddle(const std::string& name, double width);

/// The words of `text` in lines at most `width` wide (drawnWidth), a word
/// wider than a line (a long file name) shortened in its middle.
std::vector<std::string> wrapHeading(const std::string& text, double width);

/// The grid's line of an overlay and its note of the report whose data the
/// heading shows, "(as in NAME, but for the data the legend gives)": one
/// line when both fit `width`, else the note on a line of its own, NAME
/// shortened in its middle where the note would still be wider.
std::vector<std::string> overlayGridLines(const std::string& grid, const std::string& name, double width);

}  // namespace canal::results
