/*
 * Draws on a cairo image surface through one context and stores the result as PNG. Font and colour
 * are state of that shared context: text and text_width select their font on each call, while the
 * colour stays as set_colour last left it.
 */
#include "map/canvas.h"

#include "base/fatal_error.h"
#include "base/fixed_format.h"
#include "files/interrupts.h"
#include "files/output_set.h"

namespace icecomp::map {

canvas::canvas(int width, int height) : width_(width), height_(height) {
  surface_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cr_ = cairo_create(surface_);
  // cairo hands back an object in an error state rather than null, and a failed surface passes its
  // error to the context, so this one test covers both calls.
  if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS)
    fail("picture of " + std::to_string(width) + " x " + std::to_string(height) + " pixels",
         std::string("Cannot create it: ") + cairo_status_to_string(cairo_status(cr_)) +
             "; give a smaller --width");
  set_colour(kBackgroundColour);
  cairo_paint(cr_);
}

canvas::~canvas() {
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

void canvas::set_colour(rgb colour, double alpha) const {
  cairo_set_source_rgba(cr_, colour.r / 255.0, colour.g / 255.0, colour.b / 255.0, alpha);
}

void canvas::select_font(double size, bool bold) const {
  cairo_select_font_face(cr_, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                         bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr_, size);
}

double canvas::text_width(const std::string& text, double size, bool bold) const {
  select_font(size, bold);
  cairo_text_extents_t extents;
  cairo_text_extents(cr_, text.c_str(), &extents);
  // The advance, not the inked width, so that blanks count and the result matches the box text()
  // aligns by.
  return extents.x_advance;
}

void canvas::text(const std::string& text, double x, double y, double size, double ax, double ay, bool bold,
                  double angle) const {
  select_font(size, bold);
  cairo_text_extents_t extents;
  cairo_text_extents(cr_, text.c_str(), &extents);
  cairo_font_extents_t font;
  cairo_font_extents(cr_, &font);
  cairo_save(cr_);
  // Moving the origin to (x, y) before turning makes the text rotate about its anchor. With ay
  // 0.5, ascent 9 and descent 3, the baseline lies 9 - 6 = 3 below the anchor.
  cairo_translate(cr_, x, y);
  // Positive cairo angles turn clockwise on a surface whose y axis points down, hence the minus.
  cairo_rotate(cr_, -angle);
  // The box runs from the ascent above the baseline to the descent below.
  cairo_move_to(cr_, -ax * extents.x_advance, font.ascent - ay * (font.ascent + font.descent));
  cairo_show_text(cr_, text.c_str());
  cairo_restore(cr_);
}

void canvas::write_png(const std::string& path, const std::vector<std::string>& inputs) const {
  cairo_surface_flush(surface_);
  // Written under a temporary name and renamed when complete, as every
  // output of the tools: a failed write leaves an earlier picture as it was.
  require_output_folder(path, "map picture");
  output_set outputs;
  const std::string temporary = outputs.create_path(path, "map picture");
  for (const std::string& input : inputs) outputs.require_not_inside(input, "input");
  cairo_status_t status = CAIRO_STATUS_SUCCESS;
  {
    // cairo makes the file anew: a signal waits until it is written.
    creation_hold hold;
    status = cairo_surface_write_to_png(surface_, temporary.c_str());
  }
  // Tested outside the block, so the hold is released before fail ends the run.
  if (status != CAIRO_STATUS_SUCCESS) {
    fail("map picture", "Cannot write file '" + printable(path) + "': " + cairo_status_to_string(status) +
                            "; check that its folder exists and is writable");
  }
  outputs.commit();
}

}  // namespace icecomp::map
