#!/usr/bin/env bash
# Draws a soak run's minute samples (scripts/soak.sh --plot): resident memory on the left
# axis, open descriptors on the right, for the program and the simulator. The program and the
# simulator are started again every few minutes, as the soak unplugs the keyboard: each point
# is the process that ran in that minute.
# Usage: scripts/soak-plot.sh SAMPLES.csv OUT.png
set -euo pipefail
samples=$1 out=$2
gnuplot <<GNUPLOT
set terminal png size 1000,500 font ",10"
set output "$out"
set datafile separator ","
set key autotitle columnhead outside bottom center horizontal
set title "Soak: resident memory and open descriptors, sampled each minute"
set xlabel "minute"
set ylabel "resident memory (MiB)"
set y2label "open descriptors"
set yrange [0:*]
set y2range [0:*]
set ytics nomirror
set y2tics
set grid
plot "$samples" using 1:(\$2/1024) with lines lw 2 title "program RSS", \
     "" using 1:(\$4/1024) with lines lw 2 title "simulator RSS", \
     "" using 1:3 axes x1y2 with steps dt 2 title "program fds", \
     "" using 1:5 axes x1y2 with steps dt 2 title "simulator fds"
GNUPLOT
