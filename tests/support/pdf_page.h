// A PDF's first page rendered by pdftoppm at 300 dpi without smoothing, as plain
// 0xRRGGBB pixels; an empty page when pdftoppm is missing or fails.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace test_support {

struct Page {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> rgb;
    uint32_t at(int x, int y) const { return rgb[static_cast<size_t>(y) * width + x]; }
};

// The page is rendered into scratch/page.ppm.
inline Page RenderPdf(const std::filesystem::path& pdf, const std::filesystem::path& scratch)
{
    Page page;
    const std::filesystem::path prefix = scratch / "page";
    std::string command = "pdftoppm -r 300 -aa no -aaVector no -singlefile \"";
    command.append(pdf.string()).append("\" \"").append(prefix.string()).append("\" 2>/dev/null");
    if (std::system(command.c_str()) != 0) return page;
    std::ifstream in(prefix.string() + ".ppm", std::ios::binary);
    std::string magic;
    int maxValue = 0;
    in >> magic >> page.width >> page.height >> maxValue;
    in.get();
    if (magic != "P6" || maxValue != 255) return Page{};
    std::vector<unsigned char> bytes(static_cast<size_t>(page.width) * page.height * 3);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    page.rgb.resize(bytes.size() / 3);
    for (size_t i = 0; i < page.rgb.size(); i++)
        page.rgb[i] = (uint32_t{bytes[i * 3]} << 16) | (uint32_t{bytes[i * 3 + 1]} << 8) | bytes[i * 3 + 2];
    return page;
}

}  // namespace test_support
