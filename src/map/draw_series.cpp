#include "map/draw_series.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "map/axis_ticks.h"

namespace icecomp::map {
namespace {

constexpr rgb kInk{20, 20, 20};
constexpr rgb kGrid{215, 215, 215};

double years_of(year_month when) { return when.year + (when.month - 0.5) / 12.0; }

// Whether month `b` is the month right after `a`.
bool follows(year_month a, year_month b) {
  return int64_t{b.year} * 12 + b.month == int64_t{a.year} * 12 + a.month + 1;
}

std::string tick_text(double value) {
  char text[32];
  if (std::abs(value - std::round(value)) < 1e-9) {
    std::snprintf(text, sizeof text, "%.0f", value);
  } else {
    std::snprintf(text, sizeof text, "%.1f", value);
  }
  return text;
}

}  // namespace

series_layout make_series_layout(int width) {
  series_layout layout;
  layout.width = width;
  layout.height = static_cast<int>(std::lround(width * 0.5));
  layout.font_size = std::max(10.0, width / 70.0);
  const double f = layout.font_size;
  layout.plot_x = std::round(5.0 * f);
  layout.plot_y = std::round(4.2 * f);
  layout.plot_width = width - layout.plot_x - std::round(1.5 * f);
  layout.plot_height = layout.height - layout.plot_y - std::round(3.6 * f);
  // Room for the two legend entries, right-aligned with the axes.
  layout.legend_x = layout.plot_x + layout.plot_width - 21.0 * f;
  layout.legend_y = layout.plot_y - 1.0 * f;
  return layout;
}

void draw_series(const canvas& picture, const series_layout& layout, const std::vector<series_month>& rows,
                 const std::string& title) {
  cairo_t* cr = picture.cr();
  const double f = layout.font_size;

  double t_low = years_of(rows.front().when), t_high = t_low, v_high = 0;
  for (const series_month& r : rows) {
    t_low = std::min(t_low, years_of(r.when));
    t_high = std::max(t_high, years_of(r.when));
    if (r.measured) v_high = std::max({v_high, r.extent_km2 / 1e6, r.area_km2 / 1e6});
  }
  // Whole years at both ends; a little headroom above the highest value.
  t_low = std::floor(t_low);
  t_high = std::max(t_low + 1, std::ceil(t_high));
  // The top of the axis: the first round tick above the highest value.
  std::vector<double> value_ticks = axis_ticks(0, v_high > 0 ? v_high * 1.05 : 1, 7);
  const double step = value_ticks.size() > 1 ? value_ticks[1] - value_ticks[0] : 1;
  while (value_ticks.back() < v_high * 1.02) value_ticks.push_back(value_ticks.back() + step);
  const double v_top = value_ticks.back() > 0 ? value_ticks.back() : 1;

  auto px = [&](double t) { return layout.plot_x + (t - t_low) / (t_high - t_low) * layout.plot_width; };
  auto py = [&](double v) { return layout.plot_y + layout.plot_height - v / v_top * layout.plot_height; };

  // Grid lines and tick labels.
  cairo_set_line_width(cr, 1);
  for (double v : value_ticks) {
    picture.set_colour(kGrid);
    cairo_move_to(cr, layout.plot_x, std::round(py(v)) + 0.5);
    cairo_line_to(cr, layout.plot_x + layout.plot_width, std::round(py(v)) + 0.5);
    cairo_stroke(cr);
    picture.set_colour(kInk);
    picture.text(tick_text(v), layout.plot_x - 0.5 * f, py(v), 0.85 * f, 1, 0.5);
  }
  // Whole years only: a short series gets a tick at the start of each year.
  std::vector<double> year_ticks =
      axis_ticks(t_low, t_high, std::max(2, static_cast<int>(layout.plot_width / (4.5 * f))));
  if (year_ticks.size() > 1 && year_ticks[1] - year_ticks[0] < 1)
    year_ticks = axis_ticks(t_low, t_high, 2 + static_cast<int>(t_high - t_low));
  for (double t : year_ticks) {
    picture.set_colour(kGrid);
    cairo_move_to(cr, std::round(px(t)) + 0.5, layout.plot_y);
    cairo_line_to(cr, std::round(px(t)) + 0.5, layout.plot_y + layout.plot_height);
    cairo_stroke(cr);
    picture.set_colour(kInk);
    picture.text(tick_text(t), px(t), layout.plot_y + layout.plot_height + 0.4 * f, 0.85 * f, 0.5, 0);
  }

  // The two series.
  // Each run of measured, consecutive months is one line; a month measured
  // nothing, or missing from the file, leaves a gap, and a month alone
  // between gaps is a dot.
  const double line_width = std::max(1.5, f / 7);
  cairo_set_line_width(cr, line_width);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  auto line = [&](rgb colour, auto value_of) {
    picture.set_colour(colour);
    size_t k = 0;
    while (k < rows.size()) {
      if (!rows[k].measured) {
        ++k;
        continue;
      }
      size_t end = k + 1;
      while (end < rows.size() && rows[end].measured && follows(rows[end - 1].when, rows[end].when)) ++end;
      const auto x = [&](size_t n) { return px(years_of(rows[n].when)); };
      const auto y = [&](size_t n) { return py(value_of(rows[n]) / 1e6); };
      if (end == k + 1) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, x(k), y(k), line_width, 0, 2 * std::numbers::pi);
        cairo_fill(cr);
      } else {
        cairo_move_to(cr, x(k), y(k));
        for (size_t n = k + 1; n < end; ++n) cairo_line_to(cr, x(n), y(n));
        cairo_stroke(cr);
      }
      k = end;
    }
  };
  line(kExtentColour, [](const series_month& r) { return r.extent_km2; });
  line(kAreaColour, [](const series_month& r) { return r.area_km2; });

  // The axes' frame and labels.
  picture.set_colour(kInk);
  cairo_set_line_width(cr, 1);
  cairo_rectangle(cr, std::round(layout.plot_x) + 0.5, std::round(layout.plot_y) + 0.5,
                  std::round(layout.plot_width), std::round(layout.plot_height));
  cairo_stroke(cr);
  picture.text("Year", layout.plot_x + layout.plot_width / 2, layout.height - 0.4 * f, 0.95 * f, 0.5, 1);
  picture.text("Million km²", 0.6 * f, layout.plot_y + layout.plot_height / 2, 0.95 * f, 0.5, 0, false,
               std::numbers::pi / 2);
  picture.text(title, layout.width / 2.0, 0.8 * f, 1.2 * f, 0.5, 0, true);

  // Legend: the two lines side by side above the axes' right end.
  const std::string extent_label = "extent (cells ≥ 15 %)";
  const std::string area_label = "area";
  double x = layout.legend_x;
  const double y = layout.legend_y;
  for (const auto& [label, colour] :
       {std::pair{extent_label, kExtentColour}, std::pair{area_label, kAreaColour}}) {
    picture.set_colour(colour);
    cairo_set_line_width(cr, std::max(1.5, f / 7) * 1.5);
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x + 2.0 * f, y);
    cairo_stroke(cr);
    picture.set_colour(kInk);
    picture.text(label, x + 2.5 * f, y, 0.9 * f, 0, 0.5);
    x += 4.0 * f + picture.text_width(label, 0.9 * f);
  }
}

}  // namespace icecomp::map
