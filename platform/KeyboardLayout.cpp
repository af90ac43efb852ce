/*
 * Reports whether the active keyboard group is the US Latin layout, the Russian layout or another
 * one, by reading XKB state from an X display. The locked group index is matched against the XKB
 * symbols name, split on '+', through XkbGroupCode, with the group's display name as the fallback;
 * any X failure answers Latin. A replaceable reader, set through SetKeyboardLayoutReader under a
 * mutex, takes precedence over X in CurrentKeyboardLayout.
 */
#include "platform/KeyboardLayout.h"

#include <QStringList>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <mutex>

namespace orkal::platform {
namespace {

// Symbol files of an XKB symbols name that add keys to every group instead of being a layout.
bool IsLayoutPart(const QString& name) {
    static const QStringList kNotLayouts = {
        "pc",        "inet",      "group",  "compose", "ctrl", "capslock", "altwin",        "level3",
        "level5",    "lv3",       "keypad", "kpdl",    "nbsp", "eurosign", "rupeesign",     "shift",
        "terminate", "srvr_ctrl", "caps",   "grp",     "typo", "apple",    "macintosh_vndr"};
    // Empty names are never layouts; the listed names add options to every group.
    return !name.isEmpty() && !kNotLayouts.contains(name);
}

QString AtomName(Display* display, Atom atom) {
    if (atom == None)
        return {};
    char* name = XGetAtomName(display, atom);
    if (!name)
        return {};
    QString text = QString::fromLatin1(name);
    // Xlib allocates the name, so it is copied before XFree.
    XFree(name);
    return text;
}

KeyboardLayout ReadLayout(Display* display) {
    XkbStateRec state{};
    if (XkbGetState(display, XkbUseCoreKbd, &state) != Success)
        return KeyboardLayout::Latin;
    // The locked group, counted from 0, selects which layout in the symbols name applies.
    const int group = state.locked_group;
    XkbDescPtr keyboard = XkbAllocKeyboard();
    if (!keyboard)
        return KeyboardLayout::Latin;
    KeyboardLayout layout = KeyboardLayout::Latin;
    if (XkbGetNames(display, XkbSymbolsNameMask | XkbGroupNamesMask, keyboard) == Success &&
        keyboard->names) {
        const QString code = XkbGroupCode(AtomName(display, keyboard->names->symbols), group);
        if (!code.isEmpty()) {
            layout = LayoutOfXkbCode(code);
        } else if (group >= 0 && group < XkbNumKbdGroups) {
            // No symbols name: the group's own name ("English (US)", "Russian").
            const QString name = AtomName(display, keyboard->names->groups[group]);
            if (name.startsWith("Russian"))
                layout = KeyboardLayout::Cyrillic;
            else if (!name.isEmpty() && name != "English (US)")
                layout = KeyboardLayout::Other;
        }
    }
    // Frees the fetched names together with the keyboard description.
    XkbFreeKeyboard(keyboard, 0, True);
    return layout;
}

Display* OpenDisplay(const QByteArray& name) {
    int major = XkbMajorVersion, minor = XkbMinorVersion, reason = 0;
    // An empty name passes null, so Xlib uses the DISPLAY environment variable.
    return XkbOpenDisplay(name.isEmpty() ? nullptr : name.constData(), nullptr, nullptr, &major, &minor,
                          &reason);
}

std::mutex g_readerLock;
std::function<KeyboardLayout()> g_reader;

} // namespace

KeyboardLayout LayoutOfXkbCode(const QString& code) {
    // The variant in parentheses is dropped, and only "us" and "ru" are known: "us(intl)" is Latin
    // and "de" is Other.
    const QString base = code.section('(', 0, 0).trimmed();
    if (base == "us")
        return KeyboardLayout::Latin;
    if (base == "ru")
        return KeyboardLayout::Cyrillic;
    return KeyboardLayout::Other;
}

QString XkbGroupCode(const QString& symbols, int group) {
    bool firstSeen = false;
    // Worked case: "pc+us+ru:2+inet(evdev)" with group 1 skips "pc", takes "us" as group 0 without
    // matching, then reads "ru:2" as index 2 - 1 = 1 and returns "ru". Group 0 would have returned
    // "us".
    for (const QString& part : symbols.split('+', Qt::SkipEmptyParts)) {
        const QString file = part.section('(', 0, 0).section(':', 0, 0);
        const qsizetype colon = part.lastIndexOf(':');
        if (colon >= 0) {
            bool ok = false;
            // The number after the colon is 1-based, and an unparsable number never matches.
            const int index = part.mid(colon + 1).toInt(&ok) - 1;
            // Only the text before the last colon is returned, so a variant in parentheses
            // survives for LayoutOfXkbCode to drop.
            if (ok && index == group && IsLayoutPart(file))
                return part.left(colon);
        } else if (!firstSeen && IsLayoutPart(file)) {
            // The first layout carries no group index: it is the first group.
            firstSeen = true;
            // Only the first colon-less layout counts as group 0; any later colon-less ones never
            // match.
            if (group == 0)
                return part;
        }
    }
    return {};
}

KeyboardLayout ReadXkbLayout(const QByteArray& displayName) {
    // Opens and closes a connection of its own on every call.
    Display* display = OpenDisplay(displayName);
    if (!display)
        return KeyboardLayout::Latin;
    const KeyboardLayout layout = ReadLayout(display);
    XCloseDisplay(display);
    return layout;
}

KeyboardLayout CurrentKeyboardLayout() {
    std::function<KeyboardLayout()> reader;
    {
        std::lock_guard lock(g_readerLock);
        // The reader is copied and called outside the lock, so it may itself call
        // SetKeyboardLayoutReader without deadlocking.
        reader = g_reader;
    }
    if (reader)
        return reader();
    // One connection of our own for the life of the program: the layout is read on every key.
    static Display* const display = qEnvironmentVariableIsEmpty("DISPLAY") ? nullptr : OpenDisplay({});
    return display ? ReadLayout(display) : KeyboardLayout::Latin;
}

void SetKeyboardLayoutReader(std::function<KeyboardLayout()> reader) {
    std::lock_guard lock(g_readerLock);
    // An empty function restores reading from X.
    g_reader = std::move(reader);
}

} // namespace orkal::platform
