# SPDX-FileCopyrightText: 2026 Kestrune
# SPDX-License-Identifier: GPL-3.0-or-later

# The texts and rows of patterns on which regex-findall's matches equal Perl's: read by the
# find-all cross-check and by the replace cross-check.
package FindallTable;

use v5.36;
use utf8;
use Encode qw(encode_utf8);
use Exporter qw(import);

our @EXPORT_OK = qw(%texts @cases write_texts);

our %texts = (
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
our @cases = (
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
    ['((a)|b)+c',                      'alt',      'ms'],
    ['(?:(a)b|a(c))',                  'alt',      'ms'],
    ['(s)(un)\s(\d)|(k)(elvin)',       'animals',  'ms', 'i'],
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

# Writes each text as UTF-8 into $dir; returns the files by the texts' names.
sub write_texts($dir) {
    my %files;
    for my $name (keys %texts) {
        my $path = "$dir/$name.txt";
        open(my $out, '>:raw', $path) or die "cannot write $path: $!";
        print $out encode_utf8($texts{$name});
        close($out) or die "cannot write $path: $!";
        $files{$name} = $path;
    }
    return %files;
}

1;
