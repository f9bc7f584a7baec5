#pragma once

// Marks a function on the audio callback path. Under clang this is the
// nonblocking attribute: a build with -fsanitize=realtime then reports any
// allocation, lock or blocking system call made while such a function runs,
// however deep in the call tree. Other compilers see nothing.
#if defined(__clang__) && defined(__has_cpp_attribute)
 #if __has_cpp_attribute(clang::nonblocking)
  #define GLINTCRAFT_NONBLOCKING [[clang::nonblocking]]
 #endif
#endif

#ifndef GLINTCRAFT_NONBLOCKING
 #define GLINTCRAFT_NONBLOCKING
#endif
