// Linked into every program of the sanitizer build only. System libraries that
// are loaded at run time (the X11 client's and OpenGL's modules, which SDL
// opens) keep some of their allocations in their own globals; when such a
// library is unloaded those pointers vanish and the leak checker reports the
// allocations as leaks it cannot attribute. Closing a library therefore does
// nothing here: every library stays mapped until the process ends, and the
// leak checker sees what its globals still hold.

extern "C" int dlclose(void*) { return 0; }
