#!/usr/bin/perl
# SPDX-FileCopyrightText: 2026 Kestrune
# SPDX-License-Identifier: GPL-3.0-or-later

# regex-findall's command line: output format, options, exit codes and messages for bad
# patterns, unreadable or non-UTF-8 files, and a search cut short by a matcher limit.

use v5.36;
use File::Temp qw(tempdir);
use IPC::Open3 qw(open3);
use Symbol qw(gensym);
use Test::More;

my $findall = shift @ARGV or die "usage: $0 PATH-TO-regex-findall\n";
my $dir = tempdir(CLEANUP => 1);

sub file_with($name, $bytes) {
    my $path = "$dir/$name";
    open(my $out, '>:raw', $path) or die "cannot write $path: $!";
    print $out $bytes;
    close($out) or die "cannot write $path: $!";
    return $path;
}

my $backtracking = file_with('backtracking.txt', ('a' x 30000) . 'b');

# Each row: name, arguments, expected exit status, expected stdout (a string to equal or a
# regex to match), expected stderr (a regex; undef for an empty stderr).
my @rows = (
    ['groups, and a group that takes no part', ['(a)|(b)', file_with('ab.txt', 'ab')],
        0, "matches 2\n0 1 0 1 -\n1 1 - 1 1\n", undef],
    ['byte offsets of multi-byte characters', ['\w+', file_with('cjk.txt', "中文 ab 😀 é")],
        0, "matches 3\n0 6\n7 2\n15 2\n", undef],
    ['empty matches', ['x*', file_with('abc.txt', 'abc')],
        0, "matches 4\n0 0\n1 0\n2 0\n3 0\n", undef],
    ['no match', ['z', "$dir/abc.txt"], 0, "matches 0\n", undef],
    ['empty file', ['x*', file_with('empty.txt', '')], 0, "matches 0\n", undef],
    ['multi-line by default', ['^\w', file_with('lines.txt', "ab\ncd")],
        0, "matches 2\n0 1\n3 1\n", undef],
    ['--single-line', ['--single-line', '^\w', "$dir/lines.txt"], 0, "matches 1\n0 1\n", undef],
    ['--ignore-case', ['--ignore-case', 'É', file_with('accents.txt', 'éÉ')],
        0, "matches 2\n0 2\n2 2\n", undef],
    ['options after the pattern', ['É', "$dir/accents.txt", '--ignore-case'],
        0, "matches 2\n0 2\n2 2\n", undef],
    ['-- ends the options', ['--', '--', file_with('dashes.txt', 'a--b')],
        0, "matches 1\n1 2\n", undef],
    ['text ends at a NUL byte', ['ab', file_with('nul.txt', "ab\0ab")],
        0, "matches 1\n0 2\n", qr/NUL byte at offset 2/],

    # --explain: the group count, then the tree one node a line.
    ['explain', ['--explain', '(?<y>\d+)|x*?'], 0,
        "groups 1\n0 pattern [0,13) 整个表达式，区分大小写，多行模式\n1 alternation [0,13) 多选一\n"
        . "2 sequence [0,9) 依次匹配\n3 capture [0,9) 捕获组 1（y）\n"
        . "4 sequence [5,8) 依次匹配\n5 quantifier [5,8) 一个或多个，贪婪\n"
        . "6 class [5,7) 任一数字（Unicode）\n2 sequence [10,13) 依次匹配\n"
        . "3 quantifier [10,13) 零个或多个，懒惰\n4 literal [10,11) 字符 “x”\n", undef],
    ['explain with the options', ['--explain', '--ignore-case', '--single-line', 'a'], 0,
        "groups 0\n0 pattern [0,1) 整个表达式，不区分大小写，单行模式\n1 sequence [0,1) 依次匹配\n"
        . "2 literal [0,1) 字符 “a”（不区分大小写）\n", undef],
    ['explain a bad pattern', ['--explain', 'a**'], 2, '',
        qr/^regex-findall: 表达式错误：第 3 个字符处，重复符号前没有可重复的内容\n/],
    ['explain takes no file', ['--explain', 'a', "$dir/abc.txt"], 1, '', qr/^usage:/],
    ['diagram takes no file', ['--diagram', "$dir/d.svg", 'a', "$dir/abc.txt"], 1, '',
        qr/^usage:/],
    ['diagram or explain, not both', ['--explain', '--diagram', "$dir/d.svg", 'a'], 1, '',
        qr/^usage:/],

    # --where-it-stops: the leading part that still matches, its first match, the next part.
    ['where it stops', ['--where-it-stops', '\d{4}-\d{2}-\d{2}', file_with('date.txt', 'on 2024-13x')],
        0, "parts 5\nmatched [0,11) \\d{4}-\\d{2}\nat 3 7\nfails [11,12) -\n", undef],
    ['where it stops: the whole matches', ['--where-it-stops', 'ab', "$dir/abc.txt"],
        0, "parts 2\nmatched [0,2) ab\nat 0 2\nfails -\n", undef],
    ['where it stops: nothing matches', ['--where-it-stops', 'q|r', "$dir/abc.txt"],
        0, "parts 1\nmatched [0,0) \nat -\nfails [0,3) q|r\n", undef],
    ['where it stops needs a file', ['--where-it-stops', 'a'], 1, '', qr/^usage:/],

    # --tests: each case judged over its own text; exit 0 when all pass, 1 when one fails.
    ['tests that all pass', ['--tests', file_with('pass.json', '{"format": "kestrune-cases", '
        . '"version": 1, "cases": [{"text": "ab", "expect": "whole"}, {"text": "xab", '
        . '"expect": "no-match"}]}'), '^ab$'], 0, "cases 2, passed 2, failed 0\n", undef],
    ['a failing case, with what was found', ['--tests', file_with('fail.json',
        '{"format": "kestrune-cases", "version": 1, "cases": [{"text": "年份2026", '
        . '"expect": "no-match"}, {"text": "a-1", "expect": "group", "group": "n", '
        . '"equals": "2"}, {"text": "b", "expect": "matches"}]}'), '(?<n>\d)'], 1,
        "FAIL case 1 no-match text \"年份2026\": 找到了匹配 (found 6 1 \"2\")\n"
        . "FAIL case 2 group \"n\" \"2\" text \"a-1\": 分组 “n” 是 “1” (found 2 1 \"1\")\n"
        . "FAIL case 3 matches text \"b\": 没有匹配\n"
        . "cases 3, passed 0, failed 3\n", undef],
    ['tests with the options', ['--tests', file_with('options.json', '{"format": '
        . '"kestrune-cases", "version": 1, "cases": [{"text": "A\nb", "expect": "no-match"}]}'),
        '--ignore-case', '--single-line', '^B'], 0, "cases 1, passed 1, failed 0\n", undef],
    ['a damaged cases file', ['--tests', file_with('cut.json', '{"format": "kestrune-cases",'
        . "\n" . '"cases": ['), 'a'], 2, '', qr/^regex-findall: .*cut\.json: 第 2 行不是有效的 JSON/],
    ['a missing cases file', ['--tests', "$dir/missing.json", 'a'], 2, '', qr/cannot read/],
    ['tests with a bad pattern', ['--tests', "$dir/pass.json", '('], 2, '', qr/does not compile/],
    ['tests take no text file', ['--tests', "$dir/pass.json", 'a', "$dir/abc.txt"], 1, '',
        qr/^usage:/],

    ['no arguments', [], 1, '', qr/^usage: regex-findall/],
    ['unknown option', ['--multi', 'a', "$dir/abc.txt"], 1, '', qr/^usage:/],
    ['extra argument', ['a', "$dir/abc.txt", "$dir/abc.txt"], 1, '', qr/^usage:/],

    # The status line's Chinese words and place first, then the matcher's own message.
    ['pattern does not compile', ['(', "$dir/abc.txt"], 2, '',
        qr/^regex-findall: 表达式错误：第 1 个字符处，左括号缺少对应的右括号\n(?#
         )regex-findall: the pattern does not compile: .*[Uu]nmatched/],
    ['reversed range', ['x[z-a]', "$dir/abc.txt"], 2, '',
        qr/^regex-findall: 表达式错误：第 3 个字符处，范围 z-a 的起点大于终点\n/],
    ['variable lookbehind', ['(?<=a+)b', "$dir/abc.txt"], 2, '',
        qr/^regex-findall: 表达式错误：第 1 个字符处，后顾断言的长度必须固定\n/],
    ['bad repeat', ['a{2,1}', "$dir/abc.txt"], 2, '', qr/does not compile: \S/],
    # what the pattern box holds while "[\w]" is being typed
    ['pattern ends inside a set after a backslash', ['[\\', "$dir/abc.txt"], 2, '',
        qr/does not compile: \S/],
    ['pattern is not UTF-8', ["\xff", "$dir/abc.txt"], 2, '', qr/pattern is not valid UTF-8/],
    ['bad pattern wins over a bad file', ['(', "$dir/missing.txt"], 2, '', qr/does not compile/],

    ['missing file', ['a', "$dir/missing.txt"], 3, '',
        qr/^regex-findall: cannot read \Q$dir\E\/missing\.txt: No such file/],
    ['a folder', ['a', $dir], 3, '', qr/cannot read \Q$dir\E: Is a directory/],
    # Files that are not UTF-8 are decoded as the tester decodes them; offsets count the
    # bytes of the decoded text, and the encoding used goes to stderr.
    ['GB18030 bytes', ['文', file_with('gbk.txt', "\xd6\xd0\xce\xc4")], 0, "matches 1\n3 3\n",
        qr/^regex-findall: note: read .*gbk\.txt as GB18030 \(fallback\)$/],
    ['UTF-16 with a byte order mark', ['b', file_with('utf16.txt', "\xff\xfea\0b\0")], 0,
        "matches 1\n1 1\n", qr/as UTF-16LE \(byte order mark\)/],
    ['Latin-1 text', ['\w+', file_with('latin1.txt',
        "caf\xe9 na\xefve r\xe9sum\xe9, \xfcber die Stra\xdfe, \xe0 la fran\xe7aise.\n")], 0,
        qr/^matches 9\n0 5\n/, qr/as ISO-8859-1 \(detected\)/],
    ['text ends at a SUB byte', ['b', file_with('sub.txt', "ab\x1ab")], 0, "matches 1\n1 1\n",
        qr/SUB \(0x1A\) byte at offset 2 \(line 1\)/],

    ['matcher limit: the matches found, then the reason', ['(a+)+$', $backtracking],
        0, qr/^matches \d+\n/, qr/^stopped: \S/m],
    ['matcher limit after earlier matches', ['b|(a+)+$', file_with('late.txt',
        'b' . ('a' x 30000) . 'c')], 0, qr/^matches \d+\n0 1 -\n/, qr/^stopped: \S/m],
);

if ($> != 0) {    # root reads any file whatever its mode
    my $locked = file_with('locked.txt', 'a');
    chmod(0, $locked) or die "cannot chmod $locked: $!";
    push @rows, ['file without read permission', ['a', $locked], 3, '',
        qr/cannot read .*locked\.txt: Permission denied/];
}

sub run_findall(@args) {
    my $pid = open3(my $in, my $out, my $err = gensym, $findall, @args);
    close($in);
    my $stdout = do { local $/; <$out> } // '';
    my $stderr = do { local $/; <$err> } // '';
    waitpid($pid, 0);
    return ($? >> 8, $stdout, $stderr);
}

for my $row (@rows) {
    my ($name, $args, $status, $stdout, $stderr) = @$row;
    my ($got_status, $got_stdout, $got_stderr) = run_findall(@$args);
    subtest $name => sub {
        is($got_status, $status, 'exit status');
        if (ref $stdout) {
            like($got_stdout, $stdout, 'stdout');
        } else {
            is($got_stdout, $stdout, 'stdout');
        }
        if (defined $stderr) {
            like($got_stderr, $stderr, 'stderr');
        } else {
            is($got_stderr, '', 'stderr is empty');
        }
    };
}

done_testing();
