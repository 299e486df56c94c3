#pragma once
// main() for benchmarks that read the shipped content: a clear message and exit status 2 when
// the content folder is not where they look, instead of timing a failed load (or crashing).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <initializer_list>

#include "engine/core/Content.h"

namespace skybench {

inline int RunWithContent(int argc, char** argv, const char* program,
                          std::initializer_list<const char*> needed) {
  for (const char* file : needed) {
    if (std::filesystem::exists(eng::ContentPath(file))) continue;
    std::fprintf(stderr,
                 "%s: no %s in the content folder '%s': run it from the repository's root, or set "
                 "SKYSTUNT_CONTENT_DIR to the content folder\n",
                 program, file, eng::ContentRoot().c_str());
    return 2;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace skybench
