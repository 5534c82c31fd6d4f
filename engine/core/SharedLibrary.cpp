/*
 * Opens shared libraries by name and looks up their symbols, turning each failure into readable
 * text for the caller.
 */
#include "engine/core/SharedLibrary.h"

#include <dlfcn.h>

namespace ty {

void* OpenLibrary(const std::vector<std::string>& names, std::string& error) {
  std::string reasons;
  for (const auto& name : names) {
    if (void* lib = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL)) return lib;
    const char* why = dlerror();
    // Reasons add up over all names, so when two names fail the text gives both, parted by a
    // semicolon.
    reasons += (reasons.empty() ? "" : "; ") + std::string(why ? why : name + ": not found");
  }
  error = "cannot load " + (names.empty() ? std::string("a library") : names.front()) + ": " +
          (reasons.empty() ? "no file names given" : reasons);
  return nullptr;
}

void* LibrarySymbol(void* library, const char* symbol, std::string& error) {
  dlerror();
  void* p = library ? dlsym(library, symbol) : nullptr;
  if (!p) error = std::string("the library has no ") + symbol;
  return p;
}

}  // namespace ty
