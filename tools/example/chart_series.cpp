/*
 * Holds the fixed table of chart series and the grid file conventions of each service.
 * series_for_size hands out a leading part of that table, so the order of the entries decides
 * which series an input set gets and in what order. The first nine cover each service once, and
 * larger sizes append the further series behind them. service_label turns the source code of an
 * entry into the name of its service.
 */
#include "chart_series.h"

#include <cmath>

namespace icecomp_example {

namespace {

// The values are land byte, missing byte, fast-ice byte, charting in tenths, and marginal zone
// width, here 2.00 degrees. The fast-ice bytes differ from service to service but all lie within
// 101..110.
constexpr chart_style aari_style{127, 255, 105, true, 200};
// Byte 255 is land here but an unobserved cell in aari_style, so a grid byte means nothing without
// the style of its series.
constexpr chart_style cis_style{255, 122, 101, false, 250};
constexpr chart_style nic_style{127, 120, 107, false, 300};
// Land and unobserved cells share byte 255, so the two cannot be told apart in these files.
constexpr chart_style bsim_style{255, 255, 102, true, 150};
constexpr chart_style dmi_style{126, 122, 103, false, 250};
constexpr chart_style jma_style{127, 124, 104, false, 200};
constexpr chart_style jic_style{255, 121, 110, false, 350};
constexpr chart_style navo_style{123, 255, 108, false, 300};
// Differs from aari_style only in the missing and fast-ice bytes.
constexpr chart_style varsk_style{127, 125, 109, true, 200};

// Windows follow from degrees: col0 = 4 x west longitude, ncol = 4 x width,
// row0 = 4 x (90 - north latitude), nrow = 4 x height.
constexpr chart_series all_series[] = {
    // One series per service.
    {1, "aari_barents_kara_seas.grd", "AARI: Barents and Kara Seas, 15-100 E, 65-85 N", 40, 60, 20, 340, 80,
     1933, 2006, 2006, all_months, 0, aari_style},
    {2, "cis_arctic_hudson.grd", "CIS: Canadian Arctic and Hudson Bay, 125-60 W, 50.5-83 N", 50, 940, 28, 260,
     130, 1958, 2013, 2013, all_months, 1, cis_style},
    {3, "nic_beaufort_chukchi.grd", "NIC: Beaufort and Chukchi Seas, 160 E-120 W, 65-80 N", 60, 640, 40, 320,
     60, 1960, 2013, 2013, all_months, 2, nic_style},
    {4, "bsim_baltic.grd", "BSIM: Baltic Sea, 9-31 E, 53-66 N, ice season only", 30, 36, 96, 88, 52, 1946,
     2013, 2013, november_to_may, 3, bsim_style, entry_form::quoted_commas},
    {5, "dmi_greenland_sea.grd", "DMI: Greenland Sea across 0 E, 30 W-25 E, 60-82 N", 10, 1320, 32, 220, 88,
     1901, 1979, 1979, all_months, 4, dmi_style},
    {6, "jma_okhotsk_japan.grd", "JMA: Seas of Okhotsk and Japan, 130-165 E, 35-62 N, cut at 45.25 N", 20,
     520, 112, 140, 108, 1953, 2013, 2013, december_to_may, 5, jma_style},
    {7, "jic_arctic_basin.grd", "JIC: Arctic basin, all longitudes, 65-90 N", 70, 0, 0, 1440, 100, 1962, 1994,
     1994, all_months, 6, jic_style, entry_form::with_note},
    {8, "navo_bering_chukchi.grd", "NAVO: Bering and Chukchi Seas, 160 E-155 W, 52-72 N", 80, 640, 72, 180,
     80, 1954, 1978, 1978, all_months, 0, navo_style},
    {9, "varsk_nordic_seas.grd",
     "Varsk: Nordic Seas, 0-50 E, 68-82 N; the charts of the last two years are provisional and not taken",
     90, 0, 32, 200, 56, 1901, 1974, 1976, all_months, 1, varsk_style},
    // Further series of larger input sets.
    {10, "aari_laptev_siberian.grd", "AARI: Laptev and East Siberian Seas, 100-180 E, 68-82 N", 40, 400, 32,
     320, 56, 1945, 2006, 2006, all_months, 2, aari_style},
    {11, "cis_labrador_st_lawrence.grd", "CIS: Labrador Sea and Gulf of St. Lawrence, 70-45 W, 40-62 N", 50,
     1160, 112, 100, 88, 1962, 2013, 2013, all_months, 3, cis_style},
    {12, "nic_greenland_sea.grd", "NIC: Greenland Sea across 0 E, 20 W-20 E, 70-84 N", 60, 1360, 24, 160, 56,
     1972, 2013, 2013, all_months, 4, nic_style},
    {13, "bsim_bothnia.grd", "BSIM: Gulf of Bothnia, 17-26 E, 60-66 N", 30, 68, 96, 36, 24, 1960, 2013, 2013,
     november_to_may, 5, bsim_style},
    {14, "dmi_davis_baffin.grd", "DMI: Davis Strait and Baffin Bay, 70-50 W, 60-78 N", 10, 1160, 48, 80, 72,
     1959, 2013, 2013, all_months, 6, dmi_style},
    {15, "jma_okhotsk_detail.grd", "JMA: Sea of Okhotsk, 135-160 E, 44-60 N", 20, 540, 120, 100, 64, 1970,
     2013, 2013, december_to_may, 0, jma_style},
    {16, "jic_barents.grd", "JIC: Barents Sea, 20-70 E, 66-80 N", 70, 80, 40, 200, 56, 1972, 1994, 1994,
     all_months, 1, jic_style},
    {17, "navo_arctic_ocean.grd", "NAVO: Arctic Ocean, all longitudes, 75-90 N", 80, 0, 0, 1440, 60, 1950,
     1978, 1978, all_months, 2, navo_style},
    {18, "varsk_hudson_bay.grd", "Varsk: Hudson Bay, 95-77 W, 51-64 N", 90, 1060, 104, 72, 52, 1901, 1974,
     1974, all_months, 3, varsk_style},
    {19, "aari_white_sea.grd", "AARI: White Sea, 30-45 E, 63-69 N", 40, 120, 84, 60, 24, 1933, 2006, 2006,
     all_months, 4, aari_style},
    {20, "cis_beaufort.grd", "CIS: Beaufort Sea, 145-115 W, 68-76 N", 50, 860, 56, 120, 32, 1970, 2013, 2013,
     all_months, 5, cis_style},
};

// The length of the one-per-service part of the table; a new service entry has to go within it and
// raise this count.
constexpr int base_series = 9;
constexpr int max_series = 20;
// Stops the build when a series is added or removed without adjusting max_series, which bounds the
// span handed out below.
static_assert(sizeof(all_series) / sizeof(all_series[0]) == max_series);

}  // namespace

// The span points into the static table, so it stays valid for the whole run and the caller owns
// nothing.
std::span<const chart_series> series_for_size(double size) {
  int count = base_series;
  if (size > 1) {
    // Sizes between 1 and 2 spread over the 11 further series: 1.5 gives 5.5, rounded to 6, so 15
    // series in all. Size 2 reaches all 20.
    const double extra = std::round((size - 1) * (max_series - base_series));
    // The limit is applied while the number is still a double, because converting a huge size to
    // int first would be undefined.
    count += extra >= max_series - base_series ? max_series - base_series : static_cast<int>(extra);
  }
  return {all_series, static_cast<std::size_t>(count)};
}

// These are control entry codes, not the raw source bytes of the blended archive, which number the
// services differently: 30 is BSIM here but NAVO there.
const char* service_label(int code) {
  switch (code) {
    case 40:
      return "AARI";
    case 50:
      return "CIS";
    case 60:
      return "NIC";
    case 30:
      return "BSIM";
    case 10:
      return "DMI";
    case 20:
      return "JMA";
    case 70:
      return "JIC";
    case 80:
      return "NAVO";
    case 90:
      return "Varsk";
    default:
      return "?";
  }
}

}  // namespace icecomp_example
