// kvtool: the engine's developer tool. Each subcommand exposes one part of the engine for
// checks and benchmarks.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/content/settings/EngineSettings.h"
#include "tools/kvtool/DevResources.h"
#include "tools/kvtool/StdoutBytes.h"

// The subcommands are declared here instead of in a header. A definition with other parameter
// types would compile in its own file and then fail to link.
int runObjects(int argc, char** argv);
int runXRef(int argc, char** argv);
int runShow(int argc, char** argv);
int runPages(int argc, char** argv);
int runTrace(int argc, char** argv);
int runImage(int argc, char** argv);
int runOutline(int argc, char** argv);
int runLinks(int argc, char** argv);
int runWords(int argc, char** argv);
int runText(int argc, char** argv);
int runBlocks(int argc, char** argv);
int runRender(int argc, char** argv);
int runCompare(int argc, char** argv);
int runKinds(int argc, char** argv);
int runGallery(int argc, char** argv);
int runSave(int argc, char** argv);
int runCompose(int argc, char** argv);

namespace {

// One row drives both the dispatch and the help. run gets the arguments after the subcommand's
// name, and its result becomes the exit code of the process.
struct Command {
  const char* name;
  int (*run)(int argc, char** argv);
  const char* arguments;
  const char* description;  // one line
};

// Every subcommand, in the order the help lists them. A new subcommand only needs its line here.
const Command commands[] = {
    {"objects", runObjects, "FILE [--password PW] [--object-budget MB] [-v] [--list]",
     "fetch every object and decode every stream; print the counts and errors"},
    {"xref", runXRef, "FILE", "the cross-reference table as the engine reads it, one entry a line"},
    {"show", runShow, "FILE NUM [GEN] [--data] [--password PW]",
     "one object in PDF-like syntax, or a stream's decoded bytes"},
    {"pages", runPages, "FILE", "the page count and each page's MediaBox, CropBox and Rotate"},
    {"trace", runTrace,
     "FILE [--page N] [--abort-after POLLS] [--dpi D] [--replay [--record-dpi R]] [--annots MODE] [--print]",
     "every output-device call of a page (and its annotations), drawn directly or replayed"},
    {"image", runImage, "FILE [--page N] [--out FILE.pam]",
     "the first image a page draws, as 8-bit RGB samples at its own resolution"},
    {"outline", runOutline, "FILE", "the outline (bookmarks) with their depths and actions"},
    {"links", runLinks, "FILE [--page N]",
     "each page's links: annotation, rectangle, clickable areas and the action of a click"},
    {"words", runWords, "FILE [--page N]",
     "the words text extraction finds on each page, with box, direction, size and flags"},
    {"text", runText, "FILE [--page N]", "each page's text as copied text reads it"},
    {"blocks", runBlocks, "FILE [--page N]",
     "each page's text blocks in reading order, with boxes and first words"},
    {"render", runRender,
     "FILE --dpi N [--pages A-B] [--out DIR] [--threads N] [--gray] [--device raster|gdiplus] [--password "
     "PW] [-v]",
     "draw pages through the raster device (PNG per page with --out), time per page"},
    {"kinds", runKinds, "FILE [--pages A-B]",
     "what each page draws, counted by kind (paths, glyphs, images, shadings, ...)"},
    {"compare", runCompare, "A.png B.png [--threshold T] [--block N]",
     "share of pixels differing by more than T (48) in a component, and mean block difference"},
    {"gallery", runGallery, "[cells|page] [--dpi N] [--out FILE.png] [--pdf FILE.pdf]",
     "strokes and fills drawn straight through the rasterizer, and the same paths as a PDF"},
    {"save", runSave,
     "FILE OUT [--password PW] [--object-budget MB] | FILE OUT --incremental [--password PW] [--info "
     "KEY=TEXT] [--append-content "
     "PAGE FILE] [--image PAGE X Y W H FILE]",
     "a full save of FILE to OUT by the writer, or an incremental one with edits, and its time"},
    {"compose", runCompose,
     "FILE OUT [--password PW] [--rotate N DEG] [--delete N] [--blank N] [--move N M] [--copy N M] "
     "[--insert M FILE [RANGES]] | FILE OUT --extract RANGES",
     "page edits by the page composer saved incrementally, or the chosen pages exported into OUT"},
};

// Prints the table twice, first the descriptions and then the argument forms, so that long
// argument lists do not break up the overview. Names are padded to 8 columns; a longer one would
// push its description out of line.
void usage(FILE* out) {
  fprintf(out, "usage: kvtool COMMAND ARGUMENTS...\n\ncommands:\n");
  for (const Command& c : commands) fprintf(out, "  %-8s %s\n", c.name, c.description);
  fprintf(out, "\narguments:\n");
  for (const Command& c : commands) fprintf(out, "  kvtool %s %s\n", c.name, c.arguments);
}

}  // namespace

int main(int argc, char** argv) {
  // Comes before any output, since the help is written to stdout as well and later bytes must not
  // pass through a translating mode.
  keepStdoutBytes();
  // Tested before the table, so a subcommand called help could not be reached. Help that was asked
  // for goes to stdout with exit code 0, unlike the usage text at the end.
  if (argc >= 2 &&
      (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0 || strcmp(argv[1], "help") == 0)) {
    usage(stdout);
    return 0;
  }
  if (argc >= 2) {
    // Names must match exactly, including case. The first match runs and returns, so a duplicate
    // name further down the table would have no effect.
    for (const Command& c : commands) {
      if (strcmp(argv[1], c.name) != 0) continue;
      // Pages are drawn as the application draws them: with the engine's settings (its
      // defaults when no configuration file is named), which also know the built-in CMaps.
      const char* config = getenv("KAVIRO_ENGINE_CONFIG");
      // A local object whose address goes into a global pointer. It must stay in this block with
      // the call to run, because it is destroyed when main returns; a subcommand must not leave
      // work behind that still reads the settings.
      EngineSettings settings(config ? config : "");
      gEngineSettings = &settings;
      // Depends on whether the variable is set, not on its value: a variable set to an empty text
      // still counts as a configuration and skips this step. It has to happen before run, which
      // may already need the resources.
      if (!config) useDevelopmentResources(&settings);
      // Drops the program and subcommand names. For "kvtool show a.pdf 12 --data" argc is 5, so
      // runShow gets 3 arguments and its argv[0] is a.pdf, not a program name.
      return c.run(argc - 2, argv + 2);
    }
    fprintf(stderr, "kvtool: unknown command '%s'\n\n", argv[1]);
  }
  // Reached without a subcommand or after the unknown one was named. Exit code 2 is also what
  // runShow and runXRef return for unusable arguments, so scripts can tell it from the 1 they give
  // for a file that does not open.
  usage(stderr);
  return 2;
}
