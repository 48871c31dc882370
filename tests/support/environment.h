#pragma once
// Setting and removing an environment variable of the test's own process, on
// both systems (the Windows C runtime has no setenv); getenv sees the change.
#include <cstdlib>
#include <string>

inline void SetEnvironment(const char* name, const std::string& value) {
#ifdef _WIN32
  _putenv_s(name, value.c_str());
#else
  setenv(name, value.c_str(), 1);
#endif
}

inline void UnsetEnvironment(const char* name) {
#ifdef _WIN32
  _putenv_s(name, "");  // an empty value removes it
#else
  unsetenv(name);
#endif
}
