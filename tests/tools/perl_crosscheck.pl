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

binmode(Test::More->builder->$_, ':encoding(UTF-8)') for qw(output failure_output todo_output);

my $findall = shift @ARGV or die "usage: $0 PATH-TO-regex-findall\n";

my %texts = (
    chinese   => "中文正则表达式测试。\n第二行有数字123和２０２６年，还有中中文文。\n最后一行",
    emoji     => "smile 😀 and 👍🏽 thumbs, 🇨🇳 flag\n😀😀 end",
    accented  => "Café déjà vu — ÉCOLE naïve Ωμέγα ΣΊΣΥΦΟΣ σίσυφος\nÀ la carte, ÉTÉ été",
    kelvin    => "Kelvin \x{212A} k K",
    cyrillic  => "Привет МИР мир",
    lines     => "line one\nline two\n\nlast line",
    lines_lf  => "alpha\nbeta\n",
    log       => "2026-12-16 ERROR disk full\n2026-12-17 Error retry user.name+tag\@example.com\n"
        . "warning: error 42 at 1999-01-01\n",
    aab       => "aab",
    abc       => "abc",
    a1b2      => "a1b2",
    aaa       => "aaa",
    abab      => "abab",
    tags      => "<b>粗体</b> and <i>斜体</i>",
    mixed_ws  => "a\tb\x{3000}中 c  d",
    alt       => "abcd ab ac",
    combining => "cafe\x{301} x\x{300}y",
    spaces    => "a\x{85}b\x{a0}c\x{2028}e\x{2009}f\r\ng",
    titlecase => "Ǆǅǆ Dž",
    animals   => "\x{212A}ELVIN 1 \x{17F}un 2 Fox jumps, DOG\tx cAt z cat\nnaps",
    ids       => "id 12\n\@x and 7\n\@y a\x{3000}b a b",
);

# pattern, text, modes ("m" multi-line, "s" single-line), "i" to ignore case
my @cases = (
    # plain text and literals
    ['the|line',                       'lines',    'ms'],
    ['表达式',                         'chinese',  'ms'],
    ['\x{1F600}',                      'emoji',    'ms'],
    # "." is one code point, line breaks included
    ['.',                              'chinese',  'ms'],
    ['.',                              'emoji',    'ms'],
    ['.',                              'accented', 'ms'],
    ['.+',                             'lines',    'ms'],
    ['.{3}',                           'emoji',    'ms'],
    # Unicode classes
    ['\w+',                            'chinese',  'ms'],
    ['\w+',                            'accented', 'ms'],
    ['\w+',                            'emoji',    'ms'],
    ['\d+',                            'chinese',  'ms'],
    ['\W+',                            'emoji',    'ms'],
    ['\b\w',                           'accented', 'ms'],
    ['\w+\b',                          'chinese',  'ms'],
    ['[\x{4e00}-\x{9fa5}]+',           'chinese',  'ms'],
    ['[^\x{4e00}-\x{9fa5}]+',          'chinese',  'ms'],
    ['[[:alpha:]]+',                   'accented', 'ms'],
    ['[[:digit:]]+',                   'chinese',  'ms'],
    ['[[:upper:]]+',                   'accented', 'ms'],
    ['[ \t\x{3000}]+',                 'mixed_ws', 'ms'],
    ['\s+',                            'mixed_ws', 'ms'],
    ['\s+',                            'spaces',   'ms'],
    ['\h+',                            'spaces',   'ms'],
    ['\R',                             'spaces',   'ms'],
    ['\w+',                            'combining','ms'],
    ['\X',                             'combining','ms'],
    # case folding beyond ASCII
    ['é',                              'accented', 'ms', 'i'],
    ['école|été',                      'accented', 'ms', 'i'],
    ['σίσυφος',                        'accented', 'ms', 'i'],
    ['ΩΜΈΓΑ',                          'accented', 'ms', 'i'],
    ['k',                              'kelvin',   'ms', 'i'],
    ['мир',                            'cyrillic', 'ms', 'i'],
    ['ǆ',                              'titlecase','ms', 'i'],
    ['[а-я]+',                         'cyrillic', 'ms', 'i'],
    ['(?i)error',                      'log',      'ms'],
    ['(?i:é)t(?-i)é',                  'accented', 'ms'],
    # sets of texts that start every match, found by one scan, ignoring case beyond ASCII
    ['(fox|dog|cat)\s+\w+',            'animals',  'ms'],
    ['(kelvin|sun|fox|dog|cat)\s+\w+', 'animals',  'ms', 'i'],
    ['\w(?:ox|og|at)\s',               'animals',  'ms', 'i'],
    # literals that hold a line break; spaces beyond ASCII
    ['\d+\n@',                         'ids',      'ms'],
    ['a\sb',                           'ids',      'ms'],
    # groups, including groups that take no part
    ['(a)|(b)',                        'aab',      'ms'],
    ['(\d{4})-(\d{2})-(\d{2})',        'log',      'ms'],
    ['(?<year>\d{4})-\d\d(-(\d\d))?',  'log',      'ms'],
    ['[\w.+-]+@[\w-]+\.[\w.]+',        'log',      'ms'],
    ['a(b)?(c)?',                      'alt',      'ms'],
    ['(a|b)*',                         'abab',     'ms'],
    ['(a|ab)(c|bcd)(d*)',              'alt',      'ms'],
    ['(?:(中)|(文))+',                 'chinese',  'ms'],
    ['(\w)\1',                         'chinese',  'ms'],
    ['<(\w)>(.*?)</\1>',               'tags',     'ms'],
    ['(?<=中)文',                      'chinese',  'ms'],
    ['(?<!中)文',                      'chinese',  'ms'],
    ['文(?=正|文)',                    'chinese',  'ms'],
    ['(?>\w+)\d',                      'log',      'ms'],
    ['\d++',                           'log',      'ms'],
    ['(?|(a)|b(b))',                   'abab',     'ms'],
    ['a\Kb',                           'abab',     'ms'],
    ["(?x) \\d{4} - \\d\\d  # year, month\n", 'log', 'ms'],
    # empty matches
    ['x*',                             'abc',      'ms'],
    ['a*',                             'aab',      'ms'],
    ['\d*',                            'a1b2',     'ms'],
    ['(x)?',                           'abc',      'ms'],
    ['(a*)+',                          'aab',      'ms'],
    ['(a|)*',                          'aab',      'ms'],
    ['\b',                             'accented', 'ms'],
    ['(?=中)',                         'chinese',  'ms'],
    ['\w*',                            'emoji',    'ms'],
    # anchors in both modes (LF line breaks)
    ['^a',                             'aaa',      'ms'],
    ['^\w+',                           'lines',    'ms'],
    ['^',                              'lines',    'ms'],
    ['^',                              'lines_lf', 's'],
    ['$',                              'lines',    'm'],
    ['$',                              'lines_lf', 'm'],
    ['\w+$',                           'lines',    'm'],
    ['^$',                             'lines',    'm'],
    ['^.*$',                           'chinese',  'm'],
    ['\A\w+',                          'lines',    'ms'],
    ['\w+\z',                          'lines',    'ms'],
    ['\z',                             'lines_lf', 'ms'],
    ['\n^',                            'lines',    'ms'],
);

my $dir = tempdir(CLEANUP => 1);
my %files;
for my $name (keys %texts) {
    my $path = "$dir/$name.txt";
    open(my $out, '>:raw', $path) or die "cannot write $path: $!";
    print $out encode_utf8($texts{$name});
    close($out) or die "cannot write $path: $!";
    $files{$name} = $path;
}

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
my @layers = qw(plain shape bytes utf32 prefilter);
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
