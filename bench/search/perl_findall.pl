#!/usr/bin/perl
# SPDX-FileCopyrightText: 2026 Kestrune
# SPDX-License-Identifier: GPL-3.0-or-later
# usage: KESTRUNE_BENCH_PATTERN=PATTERN perl_findall.pl FILE RUNS
# Prints the matches of PATTERN (UTF-8) in FILE (UTF-8, decoded once) found by a //gsm loop,
# and the best milliseconds of RUNS loops, timed around the loop only.
use strict;
use warnings;
use Encode qw(decode_utf8);
use Time::HiRes qw(time);

my ($file, $runs) = @ARGV;
my $pattern = decode_utf8($ENV{KESTRUNE_BENCH_PATTERN});
open(my $in, '<:raw', $file) or die "$file: $!";
my $text = decode_utf8(do { local $/; <$in> });
my $re = qr/$pattern/sm;
my ($best, $count) = (1e300, 0);
for (1 .. $runs) {
    my $n = 0;
    my $start = time;
    $n++ while $text =~ /$re/g;
    my $took = (time - $start) * 1000;
    $best = $took if $took < $best;
    $count = $n;
}
printf "%d %.3f\n", $count, $best;
