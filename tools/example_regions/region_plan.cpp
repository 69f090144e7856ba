/*
 * Gives each grid cell one region code by the first test that matches, land before enclosed seas
 * before latitude and longitude sectors, so moving a test changes the mask.
 */
#include "region_plan.h"

namespace icecomp_example {

int region_of_cell(const geography& geo, int col, int row) {
  if (geo.land(col, row)) return kLandCode;
  // Enclosed seas 1..5 of the geography become codes 9..13.
  if (const int sea = geo.sea(col, row); sea != 0) return 8 + sea;
  const int lat = latitude_centi(row);
  const int lon = longitude_centi(col);
  if (lat >= 8000) return 1;
  if (lat >= 6600) {
    if (lon >= 2000 && lon < 9000) return 2;
    if (lon >= 9000 && lon < 18000) return 3;
    if (lon >= 18000 && lon < 23500) return 4;
    if (lon >= 23500 && lon < 28500) return 5;
    if (lon >= 28500 && lon < 32000) return 6;
    return 14;
  }
  if (lat >= 5000 && lon >= 16000 && lon < 20500) return 7;
  if (lat >= 5000 && lon >= 29500 && lon < 31500) return 15;
  // This sector crosses 0 E, hence the or: longitudes 33000 and 1000 both pass.
  if (lat >= 5500 && (lon >= 32000 || lon < 2000)) return 8;
  return kOutsideCode;
}

}  // namespace icecomp_example
