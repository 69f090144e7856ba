#!/usr/bin/env bash
# The first run of icecomp: generates the example input set into demo/ at
# the top of the repository (only once; remove demo/ to generate it anew),
# then composites January 1970 to December 1971 from it inside demo/, with
# the run log and the CPT text files; then draws the mean of March 1971 as
# a map and, when the run wrote its series, plots the series, into demo/
# and as small copies into doc/ for the README. Exits with the first
# failing status.
#
#   tools/demo.sh BUILD_DIR      (BUILD_DIR holds icecomp and icecomp-example)
set -euo pipefail

if [[ $# -ne 1 ]]; then
  echo "usage: tools/demo.sh BUILD_DIR" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
demo="$root/demo"

if [[ -f "$demo/ctl_ct.txt" ]]; then
  echo "Example input set already in $demo"
else
  echo "Generating the example input set into $demo"
  "$build/icecomp-example" --out "$demo"
fi

# The example world's region mask and coastline, once.
if [[ ! -f "$demo/regions.tif" ]]; then
  "$build/icecomp-example-regions" --out "$demo"
fi

cd "$demo"
echo
echo "Running in $demo: icecomp -p 1 -tsv 1 -y 1,1970,12,1971 --series ct_blended_series.csv --netcdf ct_blended.nc" \
  "--regions regions.tif --region-series ct_blended_regions.csv"
status=0
"$build/icecomp" -p 1 -tsv 1 -y 1,1970,12,1971 --series ct_blended_series.csv --netcdf ct_blended.nc \
  --regions regions.tif --region-series ct_blended_regions.csv || status=$?
# The progress line ends without a line end.
echo
if [[ $status -ne 0 ]]; then
  echo "icecomp ended with status $status" >&2
  exit "$status"
fi

echo "Outputs in $demo:"
echo "  byte-grid composites: ct_blended_mea.dat _num.dat _max.dat _min.dat _src.dat"
echo "  CPT text composites:  ct_blended_mea.tsv _num.tsv _max.tsv _min.tsv _src.tsv"
echo "  run log:              params.txt"
echo "  series:               ct_blended_series.csv"
echo "  NetCDF-4 / CF:        ct_blended.nc"
echo "  regional series:      ct_blended_regions.csv (regions of regions.tif)"
ls -lh ct_blended_* ct_blended.nc params.txt
echo
echo "params.txt up to the statistics of the whole period:"
tr -d '\r' <params.txt | awk '{ print } /^[0-9][0-9][0-9][0-9]-[0-9][0-9][0-9][0-9];/ { exit }'

# Pictures: a map of one month and the series plot; the README shows the
# small copies in doc/.
echo
echo "Drawing: icecomp-map --month 1971-03 --kind mea ct_blended"
"$build/icecomp-map" --month 1971-03 --kind mea ct_blended
"$build/icecomp-map" --month 1971-03 --kind mea --width 600 -o "$root/doc/demo_map.png" ct_blended
echo "Drawing: icecomp-map --month 1971-03 --coast coast.geojson --regions regions.geojson -o ct_blended_regions_1971-03.png ct_blended"
"$build/icecomp-map" --month 1971-03 --coast coast.geojson --regions regions.geojson -o ct_blended_regions_1971-03.png \
  ct_blended
"$build/icecomp-map" --month 1971-03 --coast coast.geojson --regions regions.geojson --width 440 \
  -o "$root/doc/demo_regions.png" ct_blended
echo
echo "ct_blended_regions.csv, its first rows:"
head -n 6 ct_blended_regions.csv
if [[ -f ct_blended_series.csv ]]; then
  echo "Plotting: icecomp-map --series ct_blended_series.csv"
  "$build/icecomp-map" --series ct_blended_series.csv
  "$build/icecomp-map" --series ct_blended_series.csv --width 600 -o "$root/doc/demo_series.png"
fi
# Charts as the services issue them: SIGRID-3 shapefiles of one service and
# a concentration GeoTIFF of another, generated once into demo/charts,
# imported into regional grid files and a control list, composited and drawn.
charts="$demo/charts"
if [[ ! -f "$charts/nic_conc_19710317_n.tif" ]]; then
  echo
  echo "Generating example charts into $charts"
  "$build/icecomp-example-charts" --out "$charts"
fi
cd "$charts"
[[ -f ctl_ct.txt ]] || printf '; regional files imported from the example charts\n' >ctl_ct.txt
echo
echo "Importing in $charts:"
echo "  icecomp-import --out cis.grd --code 50 --control ctl_ct.txt cis_SGRDREA_197103*_pl_a.shp"
"$build/icecomp-import" --out cis.grd --code 50 --control ctl_ct.txt cis_SGRDREA_197103*_pl_a.shp
echo "  icecomp-import --out nic.grd --code 60 --control ctl_ct.txt nic_conc_19710317_n.tif"
"$build/icecomp-import" --out nic.grd --code 60 --control ctl_ct.txt nic_conc_19710317_n.tif
# No blended archive goes with these charts: the run reads the charts alone.
echo "Running: icecomp -y 1,1971,12,1971 --no-archive --series charts_series.csv --netcdf charts.nc"
"$build/icecomp" -y 1,1971,12,1971 --no-archive --series charts_series.csv --netcdf charts.nc || status=$?
echo
if [[ $status -ne 0 ]]; then
  echo "icecomp ended with status $status" >&2
  exit "$status"
fi
echo "Drawing: icecomp-map --month 1971-03 --kind mea ct_blended"
"$build/icecomp-map" --month 1971-03 --kind mea ct_blended
exit "$status"
