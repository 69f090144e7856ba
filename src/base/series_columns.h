// The columns of the series CSV, shared by its writer (series/) and its
// reader (map/), and of the regional series CSV (series/). One row per
// month (per month and region); the series' per-source columns follow its
// fixed ones.
#pragma once

namespace icecomp {

inline constexpr const char* kSeriesYear = "year";
inline constexpr const char* kSeriesMonth = "month";
// Empty in a month with no counted cell (never 0: nothing was measured).
inline constexpr const char* kSeriesExtent = "extent_km2";
inline constexpr const char* kSeriesArea = "area_km2";
// The counted cells: their area, their number, and their area's share of
// the whole grid's (0..1, six decimals); 0 in a month with none.
inline constexpr const char* kSeriesObservedArea = "observed_area_km2";
inline constexpr const char* kSeriesObservedCells = "observed_cells";
inline constexpr const char* kSeriesObservedFraction = "observed_fraction";
// The extent by source: this prefix and the service's label, "mixed", or
// "code<N>"; empty where the month has no counted cell.
inline constexpr const char* kSeriesSourceExtentPrefix = "extent_km2_";

// The fixed columns in their order.
inline constexpr const char* kSeriesFixedColumns[] = {
    kSeriesYear,         kSeriesMonth,         kSeriesExtent,          kSeriesArea,
    kSeriesObservedArea, kSeriesObservedCells, kSeriesObservedFraction};

// The regional series: the region's code (empty in the whole grid's row)
// and its name, and the sums of the series over the region's cells, the
// observed fraction a share of the region's area.
inline constexpr const char* kRegionCode = "region_code";
inline constexpr const char* kRegionName = "region_name";
inline constexpr const char* kRegionSeriesColumns[] = {
    kSeriesYear,   kSeriesMonth, kRegionCode,         kRegionName,
    kSeriesExtent, kSeriesArea,  kSeriesObservedArea, kSeriesObservedFraction};

}  // namespace icecomp
