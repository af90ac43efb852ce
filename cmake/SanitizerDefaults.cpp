// Linked into every program of a sanitizer build (ORKAL_SANITIZE=ON).
// The Firebird client library keeps allocations until the process ends and frees them on no path
// LeakSanitizer sees; they are not ours, and reporting them would fail every database test.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfbclient.so\n";
}
