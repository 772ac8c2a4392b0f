#!/usr/bin/perl
# SPDX-FileCopyrightText: 2026 Kestrune
# SPDX-License-Identifier: GPL-3.0-or-later

# Cross-checks regex-findall against Perl: for every row of the table, the spans of all matches
# (whole match and groups, in UTF-8 bytes) must equal those of Perl's //g with /s, plus /m in
# multi-line mode. Perl works on decoded characters, so ".", \w, \d and (?i) are Unicode in both.
#
# Left out because the engines legitimately differ:
# - "$" and "\Z" in single-line mode: Perl also matches them before a final "\n".
# - "^" in multi-line mode at the very end of a text that ends in "\n": Perl does not match there.
# - Case folding that turns one character into several ("ß" against "SS", "ﬁ" against "FI"):
#   Perl folds fully, Boost folds one character to one.
# - Letter numbers such as "Ⅳ" (U+2163): Perl counts them in \w, \b and [[:alpha:]], Boost not.
# - Constructs only Perl has: script properties (\p{Han}), \N{U+...}; \Q...\E, which Perl
#   does not apply to a pattern held in a variable.
# Line breaks in the table are LF only: Boost also breaks lines at CR, FF and U+2028.

use v5.36;
use utf8;
use Encode qw(encode_utf8);
use File::Temp qw(tempdir);
use Test::More;
use FindBin qw($Bin);
use lib $Bin;
use FindallTable qw(%texts @cases write_texts);

binmode(Test::More->builder->$_, ':encoding(UTF-8)') for qw(output failure_output todo_output);

my $findall = shift @ARGV or die "usage: $0 PATH-TO-regex-findall\n";

my %files = write_texts(tempdir(CLEANUP => 1));

# Byte offset of every character offset of $text, one past the end included.
sub byte_offsets($text) {
    my @at = (0);
    push @at, $at[-1] + length(encode_utf8($_)) for split //, $text;
    return @at;
}

sub perl_matches($pattern, $text, $multi_line, $ignore_case) {
    my $flags = 's' . ($multi_line ? 'm' : '') . ($ignore_case ? 'i' : '');
    my $re = qr/(?^$flags:$pattern)/;
    my @at = byte_offsets($text);
    my $span = sub ($g) {
        return '-' unless defined $-[$g];
        return "$at[$-[$g]] " . ($at[$+[$g]] - $at[$-[$g]]);
    };
    my @lines;
    while ($text =~ /$re/g) {
        push @lines, join(' ', map { $span->($_) } 0 .. $#+);
    }
    return join('', map { "$_\n" } 'matches ' . scalar(@lines), @lines);
}

sub findall_matches($pattern, $file, $multi_line, $ignore_case, $layer) {
    my @args = (($ignore_case ? '--ignore-case' : ()), ($multi_line ? () : '--single-line'),
        '--layer', $layer);
    open(my $run, '-|', $findall, @args, '--', encode_utf8($pattern), $file)
        or die "cannot run $findall: $!";
    my $output = do { local $/; <$run> };
    close($run);
    return ($output, $? >> 8);
}

# Every row runs with each layer forced on: where the layer takes the pattern, its matches must
# be Perl's too. How many rows each layer took is printed at the end.
my @layers = qw(plain shape bytes utf32 prefilter dfa);
my %taken;
for my $case (@cases) {
    my ($pattern, $text_name, $modes, $case_flag) = @$case;
    my $ignore_case = ($case_flag // '') eq 'i';
    for my $mode (split //, $modes) {
        my $multi_line = $mode eq 'm';
        (my $shown = $pattern) =~ s/\n/\\n/g;
        my $name = sprintf('%s over %s, %s%s', $shown, $text_name,
            $multi_line ? 'multi-line' : 'single-line', $ignore_case ? ', ignoring case' : '');
        my $want = perl_matches($pattern, $texts{$text_name}, $multi_line, $ignore_case);
        for my $layer (@layers) {
            my ($got, $status) =
                findall_matches($pattern, $files{$text_name}, $multi_line, $ignore_case, $layer);
            is($status, 0, "$name, $layer: exit status");
            my $ran = $got =~ s/\Alayer (\w+)\n// ? $1 : '?';
            next if $ran ne $layer;
            $taken{$layer}++;
            is($got, $want, "$name, $layer");
        }
    }
}
diag("rows taken by each layer: " . join(', ', map { "$_ " . ($taken{$_} // 0) } @layers));
cmp_ok($taken{$_} // 0, '>', 0, "the $_ layer took some rows") for @layers;

done_testing();
