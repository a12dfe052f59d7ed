# The distribution of the intervals between ticks, glider against the reference, as the share of
# intervals at or below each length. Called by bench/run.sh with out set to the results folder.
stats out."/intervals-glider.txt" nooutput
n_glider = STATS_records
stats out."/intervals-reference.txt" nooutput
n_reference = STATS_records
set terminal pngcairo size 900,520 font ",11"
set output out."/tick-intervals.png"
set title "Intervals between ticks, seen from outside (cumulative)"
set xlabel "interval (ms)"
set ylabel "share of intervals at or below"
set xrange [8:14]
set yrange [0:1]
set key bottom right
set grid
plot out."/intervals-glider.txt" using 1:(1.0/n_glider) smooth cumulative with lines lw 2 title "glider", \
     out."/intervals-reference.txt" using 1:(1.0/n_reference) smooth cumulative with lines lw 2 dt 2 title "reference"
