// kvtool: the engine's developer tool. Each subcommand exposes one part of the engine for
// checks and benchmarks.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/content/settings/EngineSettings.h"

int runObjects(int argc, char** argv);
int runXRef(int argc, char** argv);
int runShow(int argc, char** argv);
int runPages(int argc, char** argv);
int runTrace(int argc, char** argv);
int runImage(int argc, char** argv);
int runWords(int argc, char** argv);
int runText(int argc, char** argv);

namespace {

void usage() {
  fprintf(stderr,
          "usage: kvtool objects FILE [--password PW] [-v]\n"
          "  objects   open FILE, fetch every object and decode every stream; print\n"
          "            \"objects N streams M errors E\"\n"
          "  image     FILE [--page N] [--out FILE.pam]: the first image a page draws, its\n"
          "            samples mapped to 8-bit RGB at the image's own resolution\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    usage();
    return 2;
  }
  // Pages are drawn as the application draws them: with the engine's settings (its defaults
  // when no configuration file is named), which also know the built-in CMaps.
  const char* config = getenv("KAVIRO_ENGINE_CONFIG");
  EngineSettings settings(config ? config : "");
  gEngineSettings = &settings;
  if (strcmp(argv[1], "objects") == 0) return runObjects(argc - 2, argv + 2);
  if (strcmp(argv[1], "xref") == 0) return runXRef(argc - 2, argv + 2);
  if (strcmp(argv[1], "pages") == 0) return runPages(argc - 2, argv + 2);
  if (strcmp(argv[1], "trace") == 0) return runTrace(argc - 2, argv + 2);
  if (strcmp(argv[1], "image") == 0) return runImage(argc - 2, argv + 2);
  if (strcmp(argv[1], "show") == 0) return runShow(argc - 2, argv + 2);
  if (strcmp(argv[1], "words") == 0) return runWords(argc - 2, argv + 2);
  if (strcmp(argv[1], "text") == 0) return runText(argc - 2, argv + 2);
  usage();
  return 2;
}
