// The pattern file writer's test hooks: one table, handed to the writer's seam.
#include "support/pattern_write_hooks.h"

#include "file/pattern_write_hooks.h"

namespace {

PatternWriteHooks table;

}  // namespace

void FailPatternWritesAfter(int bytes)
{
    table.failAfter = bytes;
    patternWriteHooks = &table;
}

void WatchPatternWrites(void (*watcher)(long bytesWritten))
{
    table.watcher = watcher;
    patternWriteHooks = &table;
}

void AvoidUnnamedPatternFiles(bool avoid)
{
    table.namedTemporaryOnly = avoid;
    patternWriteHooks = &table;
}

void WatchInPlaceSteps(void (*watcher)(int step))
{
    table.inPlaceStep = watcher;
    patternWriteHooks = &table;
}
