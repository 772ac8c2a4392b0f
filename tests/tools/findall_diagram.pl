#!/usr/bin/perl
# SPDX-FileCopyrightText: 2026 Kestrune
# SPDX-License-Identifier: GPL-3.0-or-later

# regex-findall --diagram: the railroad diagram written as SVG and PNG without a display, and
# the exit codes for a pattern that does not compile and a file that cannot be written; the
# drawer is a program of its own beside regex-findall, so a plain find-all never loads Qt Gui.

use v5.36;
use File::Copy qw(copy);
use File::Spec;
use File::Temp qw(tempdir);
use Test::More;

my $findall = shift @ARGV or die "usage: $0 PATH-TO-regex-findall\n";
my $dir = tempdir(CLEANUP => 1);
delete $ENV{DISPLAY};
delete $ENV{WAYLAND_DISPLAY};
delete $ENV{QT_QPA_PLATFORM};

sub run(@args) {
    my $stderr = `'$findall' @{[map { "'$_'" } @args]} 2>&1 >/dev/null`;
    return ($? >> 8, $stderr);
}

sub slurp($path) {
    open(my $in, '<:raw', $path) or return '';
    local $/;
    return <$in>;
}

my ($status, $stderr) = run('--diagram', "$dir/d.svg", '(?<年>\d{4})-(a|b)+?(?=x)');
is($status, 0, 'SVG: exit status') or diag($stderr);
my $svg = slurp("$dir/d.svg");
like($svg, qr/<svg/, 'SVG: an SVG document');
like($svg, qr/组 1「年」/, 'SVG: the named group is labelled');
like($svg, qr/至少 1 次，懒惰/, 'SVG: the lazy loop says so');

($status, $stderr) = run('--diagram', "$dir/d.png", 'a|b');
is($status, 0, 'PNG: exit status') or diag($stderr);
like(slurp("$dir/d.png"), qr/^\x89PNG/, 'PNG: a PNG image');

($status, $stderr) = run('--diagram', "$dir/bad.svg", 'a(');
is($status, 2, 'bad pattern: exit status');
ok(!-e "$dir/bad.svg", 'bad pattern: no file');

($status, $stderr) = run('--diagram', "$dir/no/such/folder/d.svg", 'a');
is($status, 3, 'unwritable file: exit status');
like($stderr, qr/cannot write the diagram to/, 'unwritable file: says so');

# The drawer is found beside regex-findall itself, whatever the PATH holds.
($status, $stderr) = run('--ignore-case', '--single-line', '--diagram', "$dir/opts.svg", '(?-i)A.$');
is($status, 0, 'with the options: exit status') or diag($stderr);
like(slurp("$dir/opts.svg"), qr/<svg/, 'with the options: an SVG document');
my $alone = "$dir/alone/regex-findall";
mkdir "$dir/alone";
copy($findall, $alone) && chmod(0755, $alone) or die "cannot copy $findall: $!";
{
    local $ENV{PATH} = (File::Spec->splitpath($findall))[1] . ":$ENV{PATH}";
    my $stderr = `'$alone' --diagram '$dir/alone.svg' a 2>&1 >/dev/null`;
    is($? >> 8, 3, 'no drawer beside it: exit status');
    like($stderr, qr/cannot write the diagram to .*regex-findall-diagram/, 'no drawer beside it: says so');
    ok(!-e "$dir/alone.svg", 'no drawer beside it: not drawn by one on the PATH');
}

# A plain find-all does not need Qt Gui or Svg.
if ($^O eq 'linux' && `ldd '$findall' 2>/dev/null` ne '') {
    unlike(`ldd '$findall'`, qr/libQt6(Gui|Svg)/, 'find-all links neither Qt Gui nor Svg');
}

done_testing();
