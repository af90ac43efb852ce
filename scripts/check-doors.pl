#!/usr/bin/env perl
# The door checks of scripts/check.sh: message boxes and modal dialogs only in the door files, SQL
# text only in db/ (and the engine layer). Prints "file:line: what" for every offence; the files are
# named relative to the project's root.
#
# A small scanner blanks comments and literals before looking for calls, and joins adjacent string
# literals before looking for SQL, so that neither a comment nor a statement split over lines fools it.
use strict;
use warnings;

# The door of message boxes and modal dialogs.
my %door = map { $_ => 1 } qw(platform/MessageBoxes.cpp platform/MessageBoxes.h);
# Production folders that must hold no SQL text; tests/ and bench/ may.
my @sqlFree = qw(app sale register marking admin scales warehouse shared platform tools);
my @sqlAllowed = qw(platform/firebird);

sub Under {
    my ($file, @dirs) = @_;
    for my $d (@dirs) {
        return 1 if index($file, "$d/") == 0;
    }
    return 0;
}

sub Blank {
    my $s = shift;
    $s =~ s/[^\n]/ /g;
    return $s;
}

# Returns the text with comments and literals blanked (same length, same lines) and the string
# literals as [start offset, end offset, contents].
sub Scan {
    my ($text) = @_;
    my ($code, @strings) = ("");
    pos($text) = 0;
    while (pos($text) < length $text) {
        my $at = pos($text);
        if ($text =~ /\G(\/\/[^\n]*)/gc || $text =~ /\G(\/\*.*?(?:\*\/|\z))/gcs) {
            $code .= Blank($1);
        } elsif ($text =~ /\G((?:u8|u|U|L)?R"([^()\\\s"]{0,16})\((.*?)\)\2")/gcs) {
            push @strings, [$at, pos($text), $3];
            $code .= Blank($1);
        } elsif ($text =~ /\G((?:u8|u|U|L)?"((?:[^"\\\n]|\\.)*)")/gc) {
            push @strings, [$at, pos($text), $2];
            $code .= Blank($1);
        } elsif ($text =~ /\G([0-9][0-9A-Za-z_.']*)/gc || $text =~ /\G([A-Za-z_]\w*)/gc) {
            $code .= $1; # numbers first: a digit separator is no character literal
        } elsif ($text =~ /\G('(?:[^'\\\n]|\\.)*')/gc) {
            $code .= Blank($1);
        } else {
            $text =~ /\G(.)/gcs;
            $code .= $1;
        }
    }
    return ($code, \@strings);
}

# Statements as this project writes them: keywords in capitals.
my $sql = qr/
      \bSELECT\b.*?\bFROM\b
    | \bINSERT\s+INTO\b
    | \bUPDATE\b.*?\bSET\b
    | \bDELETE\s+FROM\b
    | \bEXECUTE\s+(?:PROCEDURE|BLOCK|STATEMENT)\b
    | \b(?:CREATE|ALTER|DROP|RECREATE)(?:\s+OR\s+ALTER)?\s+(?:UNIQUE\s+)?(?:(?:ASC|DESC)\w*\s+)?
         (?:TABLE|INDEX|PROCEDURE|TRIGGER|VIEW|GENERATOR|SEQUENCE|DOMAIN|EXCEPTION|ROLE|USER|DATABASE|FUNCTION|PACKAGE)\b
/xs;
# In any case, only where the words around the keywords read as a statement, not as English.
my $name = qr/[\w\$"]+/;
my $sqlAnyCase = qr/
      \bselect\s+(?:first\s+\d+\s+|distinct\s+)?(?:\*|[\w\$."]+(?:\s*,\s*[\w\$."]+)*)\s+from\s+$name
    | \binsert\s+into\s+$name\s*(?:\(|values\b|select\b|default\b)
    | \bupdate\s+$name\s+set\s+$name\s*=
    | \bdelete\s+from\s+$name\s*(?:where\b|;|\z)
    | \bexecute\s+(?:procedure|block)\b
    | \b(?:create|alter|drop|recreate)(?:\s+or\s+alter)?\s+(?:unique\s+)?(?:(?:asc|desc)\w*\s+)?
         (?:table|index|procedure|trigger|view|generator|sequence|domain|exception)\s+$name
/xsi;
# A literal that opens with a statement keyword in capitals is SQL even when the rest is glued on.
my $sqlStart = qr/^\s*(?:SELECT|INSERT|UPDATE|DELETE|EXECUTE|MERGE|CREATE|ALTER|DROP|RECREATE)\s/;

my @doorRules = (
    [qr/\bQMessageBox\b/, "QMessageBox outside the door (use platform/MessageBoxes.h)"],
    [qr/\bQPrintPreviewDialog\b/, "QPrintPreviewDialog outside the door (use platform/MessageBoxes.h)"],
    [qr/\bQ(?:File|Input|Color|Font)Dialog\s*::\s*get\w+/,
     "static modal dialog call outside the door (use platform/MessageBoxes.h)"],
    [qr/\bsetModal\s*\(\s*true\s*\)/, "modal dialog outside the door (use RunModal of platform/MessageBoxes.h)"],
    [qr/\bsetWindowModality\s*\(\s*Qt\s*::\s*(?:ApplicationModal|WindowModal)\s*\)/,
     "modal window outside the door (use RunModal of platform/MessageBoxes.h)"],
);

# exec() without arguments is fine on an application, an event loop, a menu, a drag or a thread; on
# anything else (a dialog, a message box) it runs a modal window. open() without arguments shows a
# dialog window-modal unless the receiver is a file, a device or a socket. The receiver is judged by
# its name; an expression that is not a plain name counts as a dialog.
my %calls = (
    exec => {
        objectOk => qr/(?:app|application|loop|menu|drag|thread)$/i,
        classOk => qr/^(?:QCoreApplication|QGuiApplication|QApplication|QEventLoop|QThread|QMenu|QDrag)$/,
        why => "exec() of a dialog outside the door (use RunModal of platform/MessageBoxes.h)",
    },
    open => {
        objectOk => qr/(?:file|tmp|temp|device|buffer|socket|process)$/i,
        classOk => qr/^(?:QFile|QTemporaryFile|QIODevice|QBuffer|QLocalSocket|QProcess)$/,
        why => "open() of a dialog outside the door (use RunModal of platform/MessageBoxes.h)",
    },
);

my @offences;
for my $file (@ARGV) {
    open(my $fh, "<", $file) or die "$file: $!";
    my $text = do { local $/; <$fh> };
    close $fh;
    my ($code, $strings) = Scan($text);

    my @lineStarts = (0);
    while ($text =~ /\n/g) {
        push @lineStarts, pos($text);
    }
    my $report = sub {
        my ($offset, $why) = @_;
        my ($lo, $hi) = (0, $#lineStarts);
        while ($lo < $hi) {
            my $mid = int(($lo + $hi + 1) / 2);
            if ($lineStarts[$mid] <= $offset) { $lo = $mid; } else { $hi = $mid - 1; }
        }
        push @offences, sprintf("%s:%d: %s", $file, $lo + 1, $why);
    };

    unless ($door{$file}) {
        for my $rule (@doorRules) {
            my ($re, $why) = @$rule;
            while ($code =~ /$re/g) {
                $report->($-[0], $why);
            }
        }
        for my $name (sort keys %calls) {
            my $call = $calls{$name};
            while ($code =~ /\b$name\s*\(\s*\)/g) {
                my $at = $-[0];
                my $before = substr($code, $at > 300 ? $at - 300 : 0, $at > 300 ? 300 : $at);
                # Declarations ("int exec() override;") are no calls.
                next if $before =~ /\b(?:int|void|bool|auto|virtual)\s*\z/;
                if ($before =~ /(\w+)\s*(?:\(\s*\)\s*)?(\.|->|::)\s*\z/) {
                    my ($receiver, $op) = ($1, $2);
                    next if $op eq "::" ? $receiver =~ $call->{classOk} : $receiver =~ $call->{objectOk};
                }
                $report->($at, $call->{why});
            }
        }
    }

    if (Under($file, @sqlFree) && !Under($file, @sqlAllowed)) {
        # Adjacent literals ("SELECT ..." "FROM ...") are one string to the compiler.
        my @groups;
        for my $s (@$strings) {
            if (@groups && substr($code, $groups[-1][1], $s->[0] - $groups[-1][1]) =~ /^\s*$/) {
                $groups[-1][1] = $s->[1];
                $groups[-1][2] .= $s->[2];
            } else {
                push @groups, [@$s];
            }
        }
        for my $g (@groups) {
            next unless $g->[2] =~ $sql || $g->[2] =~ $sqlAnyCase || $g->[2] =~ $sqlStart;
            $report->($g->[0], "SQL text outside db/ (put the statement into a db/ store function)");
        }
    }
}
print "$_\n" for @offences;
