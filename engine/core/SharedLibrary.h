#pragma once
// Libraries that the first frame does not need are opened by their runtime
// name when first used instead of being linked: every linked library (and
// all that it pulls in) is loaded and relocated before main, on every start.
//
//   #define TY_ZLIB_CALLS(X) X(deflate) X(inflate)
//   #define TY_ZLIB_CALL(name) TY_LIBRARY_CALL(, name)
//   struct ZlibCalls { TY_ZLIB_CALLS(TY_ZLIB_CALL) };
//   void* lib = OpenLibrary({"libz.so.1"}, error);
//   bool ok = lib != nullptr;
//   #define TY_RESOLVE(name) ok = ok && ResolveCall(lib, #name, calls.name, error);
//
// Libraries are never closed: their threads and exit handlers may outlive any owner.
#include <string>
#include <vector>

// A member of a table of calls: a pointer typed as the declared function
// prefix##name, named without the prefix (some such names are also macros).
#define TY_LIBRARY_CALL(prefix, name) decltype(&::prefix##name) name = nullptr;

namespace ty {

// The first of `names` (sonames, tried in turn) that loads; null with the
// reason in `error` when none does.
void* OpenLibrary(const std::vector<std::string>& names, std::string& error);

// The address of `symbol` in `library`; null with `error` naming what is missing.
void* LibrarySymbol(void* library, const char* symbol, std::string& error);

template <class F>
bool ResolveCall(void* library, const char* symbol, F*& out, std::string& error) {
  out = reinterpret_cast<F*>(LibrarySymbol(library, symbol, error));
  return out != nullptr;
}

}  // namespace ty
