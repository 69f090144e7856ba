/*
 * Wraps a PROJ transformation in an object that owns it together with its context. The constructor
 * either builds both or fails, so forward and inverse use the transformation without checking it.
 * An object that was moved from holds no state and must not be asked to transform.
 */
#include "map/projection.h"

#include <proj.h>

#include <utility>

#include "base/fatal_error.h"

namespace icecomp::map {

struct map_projection::state {
  PJ_CONTEXT* context = nullptr;
  PJ* transform = nullptr;
  // The transformation was created in the context, so it goes first.
  ~state() {
    if (transform) proj_destroy(transform);
    if (context) proj_context_destroy(context);
  }
};

map_projection::map_projection(std::string crs) : crs_(std::move(crs)), state_(new state) {
  state_->context = proj_context_create();
  // PROJ writes its own diagnostics to stderr; the run reports its own.
  proj_log_level(state_->context, PJ_LOG_NONE);
  PJ* raw = proj_create_crs_to_crs(state_->context, "EPSG:4326", crs_.c_str(), nullptr);
  if (raw) {
    // EPSG:4326 puts latitude first; normalizing gives a second object with longitude first, so
    // the raw one is released.
    state_->transform = proj_normalize_for_visualization(state_->context, raw);
    proj_destroy(raw);
  }
  if (!state_->transform) {
    const int err = proj_context_errno(state_->context);
    const std::string reason = err ? proj_context_errno_string(state_->context, err) : "unknown CRS";
    // A constructor that throws does not run the destructor, so the state is freed here, after the
    // reason was copied out of the context.
    delete state_;
    state_ = nullptr;
    fail("option --crs '" + crs_ + "'",
         "PROJ cannot transform longitude/latitude to this CRS (" + reason +
             "); give a CRS PROJ knows, e.g. EPSG:3413 (the default) or EPSG:3995");
  }
}

map_projection::map_projection(map_projection&& other) noexcept
    : crs_(std::move(other.crs_)), state_(std::exchange(other.state_, nullptr)) {}

map_projection::~map_projection() { delete state_; }

void map_projection::forward(double* x, double* y, size_t n) const {
  proj_trans_generic(state_->transform, PJ_FWD, x, sizeof(double), n, y, sizeof(double), n, nullptr, 0, 0,
                     nullptr, 0, 0);
  proj_errno_reset(state_->transform);
}

void map_projection::inverse(double* x, double* y, size_t n) const {
  proj_trans_generic(state_->transform, PJ_INV, x, sizeof(double), n, y, sizeof(double), n, nullptr, 0, 0,
                     nullptr, 0, 0);
  proj_errno_reset(state_->transform);
}

}  // namespace icecomp::map
