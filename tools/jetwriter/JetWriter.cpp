/*
 * Builds the whole file image in memory before opening the target, so content refused with an
 * exception leaves a file already at that path untouched.
 */
#include "jetwriter/JetWriter.h"

#include "jetwriter/FileBuilder.h"

#include <fstream>

namespace jetw {

std::vector<std::uint8_t> buildJet3(const DatabaseContent& content) {
    return detail::FileBuilder(content).build();
}

void writeJet3(const std::string& path, const DatabaseContent& content) {
    const std::vector<std::uint8_t> bytes = buildJet3(content);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        throw std::runtime_error("Cannot create the file \"" + path + "\"");
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a failed last write shows in the stream state tested next.
    out.close();
    if (!out)
        throw std::runtime_error("Cannot write the file \"" + path + "\"");
}

} // namespace jetw
