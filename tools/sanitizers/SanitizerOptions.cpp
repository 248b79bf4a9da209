// Built into every program of a sanitizer build (tarrow_sanitize_executables in CMakeLists.txt): the options it
// runs with and the suppressions of this folder. Options given in ASAN_OPTIONS, LSAN_OPTIONS, UBSAN_OPTIONS or
// TSAN_OPTIONS still override these.

#ifndef TARROW_SANITIZER_DIR
#error "TARROW_SANITIZER_DIR names the folder of the suppression files"
#endif

extern "C" {

// Called by the sanitizer runtimes before main; the names are theirs.
// intercept_tls_get_addr=0: the runtime's record of libraries' thread-local blocks, kept from __tls_get_addr,
// goes wrong with this glibc once the OpenGL driver is loaded, and the leak check at exit then crashes reading
// it ("Tracer caught signal 11"). Our own thread-local data is the program's, scanned without that record.
const char* __asan_default_options() {
    return "detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:"
           "intercept_tls_get_addr=0";
}
const char* __lsan_default_options() {
    return "suppressions=" TARROW_SANITIZER_DIR "/lsan.supp:print_suppressions=0";
}
const char* __ubsan_default_options() {
    return "print_stacktrace=1:halt_on_error=1:suppressions=" TARROW_SANITIZER_DIR "/ubsan.supp";
}
const char* __tsan_default_options() {
    return "suppressions=" TARROW_SANITIZER_DIR "/tsan.supp:print_suppressions=0:second_deadlock_stack=1";
}

// Libraries stay loaded until the program ends. The OpenGL driver is unloaded when a window's display closes, and
// LeakSanitizer, which looks for leaks at exit, could then neither name nor suppress what the driver keeps.
int dlclose(void*) {
    return 0;
}

}  // extern "C"
