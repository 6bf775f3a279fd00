// A library that is not a macro project: it loads, but exports no entry point.
extern "C" int orv_test_not_a_macro() { return 0; }
