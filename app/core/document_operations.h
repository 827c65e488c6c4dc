// Document commands that work with the library or the system directly:
// delete, compress, maximum polyphony, edit.
#pragma once

#include <cstdint>
#include <string>

#include "app/core/workspace.h"

namespace app {

void deleteDocument(Workspace& workspace, Document& document);

enum class CompressStatus { Done, CannotOpen, CannotCreate, ReadFailed };
// Copies the song with the writer's compact encoding into output; a copy
// whose reading failed is deleted.
CompressStatus compressFile(const std::string& input, const std::string& output);
std::string compressionReport(long originalSize, long compressedSize);
void compressDocument(Workspace& workspace, Document& document);

struct PolyphonyResult {
    bool ok = false;
    int maximum = 0;
    uint32_t tick = 0;  // where the maximum was first reached
    uint32_t ms = 0;
};
PolyphonyResult maximumPolyphony(const std::string& path);
std::string polyphonyReport(const PolyphonyResult& result);
void showPolyphony(Workspace& workspace, Document& document);

// The information text onto the clipboard.
void copyInformation(Workspace& workspace, Document& document);

// The information text into "sqinfo$.txt" (or a text document's own file),
// opened with the desktop's opener.
void editDocument(Workspace& workspace, Document& document);

}  // namespace app
