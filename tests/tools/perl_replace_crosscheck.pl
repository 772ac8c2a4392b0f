#!/usr/bin/perl
# SPDX-FileCopyrightText: 2026 Kestrune
# SPDX-License-Identifier: GPL-3.0-or-later

# Cross-checks regex-findall --replace against Perl's s///g, byte for byte, over every row of
# the find-all table (where the matches of both are known to agree) and a set of formats. A
# format that names group 1 of a pattern without groups is a fault for regex-findall (exit
# status 2, the message on stderr) where Perl puts nothing; that is checked too.

use v5.36;
use utf8;
use Encode qw(encode_utf8 decode_utf8);
use File::Temp qw(tempdir);
use FindBin qw($Bin);
use lib $Bin;
use FindallTable qw(%texts @cases write_texts);
use Test::More;

binmode(Test::More->builder->$_, ':encoding(UTF-8)') for qw(output failure_output todo_output);

my $findall = shift @ARGV or die "usage: $0 PATH-TO-regex-findall\n";

# Each format with the Perl code that gives its replacement; the match variables are those of
# the s///ge that calls it.
my @formats = (
    ['<$&>',    0, sub { "<$&>" }],
    ['[$1]',    1, sub { '[' . ($1 // '') . ']' }],
    ['${1}x',   1, sub { ($1 // '') . 'x' }],
    ['\U$1\E',  1, sub { uc($1 // '') }],
    # Beyond ASCII; the texts hold no letter whose upper case is longer (ß) in Perl.
    ['\U$&\E|\L$&', 0, sub { uc($&) . '|' . lc($&) }],
    ['$$',      0, sub { '$' }],
    ['',        0, sub { '' }],
);

my $dir = tempdir(CLEANUP => 1);
my %files = write_texts($dir);

sub perl_replaced($pattern, $text, $multi_line, $ignore_case, $code, $first) {
    my $flags = 's' . ($multi_line ? 'm' : '') . ($ignore_case ? 'i' : '');
    my $re = qr/(?^$flags:$pattern)/;
    if ($first) {
        $text =~ s/$re/$code->()/e;
    } else {
        $text =~ s/$re/$code->()/ge;
    }
    return encode_utf8($text);
}

sub group_count($pattern) {
    "" =~ /(?:$pattern)|/;
    return $#+;
}

sub findall_replaced($pattern, $file, $multi_line, $ignore_case, $format, $first) {
    my @args = (($ignore_case ? '--ignore-case' : ()), ($multi_line ? () : '--single-line'),
        '--replace', encode_utf8($format), ($first ? '--first' : ()));
    my $errors = "$dir/stderr";
    my $pid = open(my $run, '-|') // die "cannot fork: $!";
    if ($pid == 0) {
        open(STDERR, '>', $errors) or die "cannot write $errors: $!";
        exec($findall, @args, '--', encode_utf8($pattern), $file) or die "cannot run $findall: $!";
    }
    binmode($run);
    my $output = do { local $/; <$run> };
    close($run);
    open(my $err, '<:raw', $errors) or die "cannot read $errors: $!";
    my $message = decode_utf8(do { local $/; <$err> } // '');
    return ($output, $? >> 8, $message);
}

for my $case (@cases) {
    my ($pattern, $text_name, $modes, $case_flag) = @$case;
    my $ignore_case = ($case_flag // '') eq 'i';
    my $groups = group_count($pattern);
    for my $mode (split //, $modes) {
        my $multi_line = $mode eq 'm';
        (my $shown = $pattern) =~ s/\n/\\n/g;
        for my $format (@formats) {
            my ($text, $needs_group, $code) = @$format;
            for my $first (0, 1) {
                my $name = sprintf('%s over %s, %s%s, format "%s"%s', $shown, $text_name,
                    $multi_line ? 'multi-line' : 'single-line',
                    $ignore_case ? ', ignoring case' : '', $text, $first ? ', first only' : '');
                my ($got, $status, $message) = findall_replaced($pattern, $files{$text_name},
                    $multi_line, $ignore_case, $text, $first);
                if ($needs_group && $groups == 0) {
                    is($status, 2, "$name: a fault");
                    like($message, qr/表达式没有捕获组/, "$name: the fault's words");
                    next;
                }
                is($status, 0, "$name: exit status") or diag($message);
                my $want = perl_replaced($pattern, $texts{$text_name}, $multi_line, $ignore_case,
                    $code, $first);
                ok($got eq $want, $name)
                    or diag("got:  " . decode_utf8($got) . "\nwant: " . decode_utf8($want));
            }
        }
    }
}

done_testing();
