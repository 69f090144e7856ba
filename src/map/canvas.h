// A picture drawn with cairo: an RGB image surface with its drawing
// context, text in DejaVu Sans, written out as PNG.
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

#include "map/palette.h"

namespace icecomp::map {

class canvas {
 public:
  // A width x height picture filled with kBackgroundColour.
  canvas(int width, int height);
  canvas(const canvas&) = delete;
  canvas& operator=(const canvas&) = delete;
  ~canvas();

  cairo_t* cr() const { return cr_; }
  cairo_surface_t* surface() const { return surface_; }
  int width() const { return width_; }
  int height() const { return height_; }

  void set_colour(rgb colour, double alpha = 1.0) const;

  // Text of `size` pixels placed so that the point (x, y) lies at the
  // fractions (ax, ay) of its box: (0, 0) top left, (0.5, 0.5) centre,
  // (1, 1) bottom right. `angle` turns it counterclockwise (radians).
  void text(const std::string& text, double x, double y, double size, double ax, double ay, bool bold = false,
            double angle = 0) const;
  double text_width(const std::string& text, double size, bool bold = false) const;

  // Writes the picture as PNG; a file that cannot be written ends the run
  // naming it.
  // `inputs` are the files the picture was drawn from: none of them may be
  // the picture's own name.
  void write_png(const std::string& path, const std::vector<std::string>& inputs = {}) const;

 private:
  void select_font(double size, bool bold) const;

  int width_;
  int height_;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
};

}  // namespace icecomp::map
