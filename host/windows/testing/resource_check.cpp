// Reads the program file back as Windows does: its headers, its version block through the version
// library, its manifest and its icon through the resource calls. Argument: the program's path.
#include "check.h"

#include <windows.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

void testHeaders(const wchar_t* path)
{
    std::ifstream file(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    CHECK(bytes.size() > sizeof(IMAGE_DOS_HEADER));
    // A failed CHECK only records and carries on, so the copy below needs its own guard.
    if (bytes.size() <= sizeof(IMAGE_DOS_HEADER)) {
        return;
    }
    IMAGE_DOS_HEADER dos;
    std::memcpy(&dos, bytes.data(), sizeof(dos));
    CHECK_EQ(dos.e_magic, IMAGE_DOS_SIGNATURE);
    CHECK(static_cast<size_t>(dos.e_lfanew) + sizeof(IMAGE_NT_HEADERS64) <= bytes.size());
    IMAGE_NT_HEADERS64 nt;
    std::memcpy(&nt, bytes.data() + dos.e_lfanew, sizeof(nt));
    CHECK_EQ(nt.Signature, static_cast<DWORD>(IMAGE_NT_SIGNATURE));
    CHECK_EQ(nt.FileHeader.Machine, IMAGE_FILE_MACHINE_AMD64);
    // This magic marks the 64-bit optional header, the layout that IMAGE_NT_HEADERS64 assumes.
    CHECK_EQ(nt.OptionalHeader.Magic, IMAGE_NT_OPTIONAL_HDR64_MAGIC);
    CHECK_EQ(nt.OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
}

std::wstring VersionString(const std::vector<BYTE>& block, const wchar_t* name)
{
    // The table's name is the language and code page in hexadecimal, 0409 and 04e4, the pair
    // testVersion checks under Translation.
    std::wstring query = std::wstring(L"\\StringFileInfo\\040904e4\\") + name;
    wchar_t* value = nullptr;
    UINT length = 0;
    // A missing string yields a text that equals none of the expected ones, so the caller's check
    // fails without a null pointer being read.
    if (!VerQueryValueW(block.data(), query.c_str(), reinterpret_cast<void**>(&value), &length) || !value) {
        return L"<missing>";
    }
    return std::wstring(value);
}

void testVersion(const wchar_t* path)
{
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(path, &handle);
    CHECK(size > 0);
    std::vector<BYTE> block(size);
    CHECK(GetFileVersionInfoW(path, 0, size, block.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    CHECK(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    // Null when the query failed; otherwise it points into block, which must outlive it.
    if (fixed) {
        // Each DWORD packs two 16-bit parts, high one first: 0x00000004 is 0 and 4, 0x00030010 is
        // 3 and 16, together 0.4.3.16. The strings below write the same as 0.4.3+16.
        CHECK_EQ(fixed->dwFileVersionMS, static_cast<DWORD>(0x00000004));
        CHECK_EQ(fixed->dwFileVersionLS, static_cast<DWORD>(0x00030010));
        CHECK_EQ(fixed->dwProductVersionMS, static_cast<DWORD>(0x00000004));
        CHECK_EQ(fixed->dwProductVersionLS, static_cast<DWORD>(0x00030010));
        CHECK_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
        CHECK_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS__WINDOWS32));
    }

    WORD* translation = nullptr;
    CHECK(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length));
    if (translation) {
        CHECK_EQ(translation[0], 0x0409);
        CHECK_EQ(translation[1], 0x04E4);
    }

    CHECK(VersionString(block, L"FileVersion") == L"0.4.3+16");
    CHECK(VersionString(block, L"ProductVersion") == L"0.4.3+16");
    CHECK(VersionString(block, L"CompanyName") == L"Zelvora");
    CHECK(VersionString(block, L"FileDescription") == L"Zelvora");
    CHECK(VersionString(block, L"ProductName") == L"Zelvora");
    CHECK(VersionString(block, L"InternalName") == L"quarnet_mobile");
    CHECK(VersionString(block, L"OriginalFilename") == L"quarnet_mobile.exe");
    CHECK(VersionString(block, L"LegalCopyright").find(L"Zelvora") != std::wstring::npos);
}

// Copies the resource by its stated size, so zero bytes inside are kept. A missing resource gives
// an empty string. Nothing is freed here: the data belongs to the module, which must stay loaded
// during the call.
std::string ResourceBytes(HMODULE module, const wchar_t* name, const wchar_t* type)
{
    HRSRC found = FindResourceW(module, name, type);
    if (!found) {
        return {};
    }
    HGLOBAL loaded = LoadResource(module, found);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    return data ? std::string(static_cast<const char*>(data), SizeofResource(module, found)) : std::string();
}

void testManifest(HMODULE module)
{
    // Type 24 is a manifest; number 1 is the one Windows reads when it starts a program.
    const std::string manifest = ResourceBytes(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    CHECK(manifest.find("level=\"asInvoker\"") != std::string::npos);
    CHECK(manifest.find("uiAccess=\"false\"") != std::string::npos);
    CHECK(manifest.find(">PerMonitorV2<") != std::string::npos);
    CHECK(manifest.find("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}") != std::string::npos);
}

#pragma pack(push, 2)
struct IconGroupHeader
{
    WORD reserved;
    WORD type;
    WORD count;
};
// Packed to two bytes, an entry takes 14 bytes as in the file; default alignment would pad it to
// 16 and each later entry would be read from the wrong place. It ends in the number of the image's
// own resource.
struct IconGroupEntry
{
    BYTE width;
    BYTE height;
    BYTE colours;
    BYTE reserved;
    WORD planes;
    WORD bitCount;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)

void testIcon(HMODULE module)
{
    // Type 14 is the icon's directory, listing the sizes; the images are separate resources of
    // type 3.
    const std::string group = ResourceBytes(module, MAKEINTRESOURCEW(101), MAKEINTRESOURCEW(14));
    CHECK(group.size() >= sizeof(IconGroupHeader));
    if (group.size() < sizeof(IconGroupHeader)) {
        return;
    }
    IconGroupHeader header;
    std::memcpy(&header, group.data(), sizeof(header));
    CHECK_EQ(header.type, 1);
    CHECK_EQ(header.count, 7);
    CHECK(group.size() >= sizeof(header) + header.count * sizeof(IconGroupEntry));
    const int expectedSizes[] = { 16, 24, 32, 48, 64, 128, 256 };
    // The second bound keeps expectedSizes in range when the group lists more than seven.
    for (int i = 0; i < header.count && i < 7; ++i) {
        IconGroupEntry entry;
        // Entries follow the 6-byte header: the third, i = 2, starts at 6 + 2 * 14 = 34.
        std::memcpy(&entry, group.data() + sizeof(header) + i * sizeof(entry), sizeof(entry));
        // A byte cannot hold 256, so the format writes it as 0.
        const int width = entry.width == 0 ? 256 : entry.width;
        const int height = entry.height == 0 ? 256 : entry.height;
        CHECK_EQ(width, expectedSizes[i]);
        CHECK_EQ(height, expectedSizes[i]);
        CHECK_EQ(entry.bitCount, 32);
        const std::string image = ResourceBytes(module, MAKEINTRESOURCEW(entry.id), MAKEINTRESOURCEW(3));
        CHECK_EQ(image.size(), static_cast<size_t>(entry.bytes));
        // Builds a real icon from the bytes, which catches an image that is present but
        // unreadable.
        HICON icon = CreateIconFromResourceEx(reinterpret_cast<BYTE*>(const_cast<char*>(image.data())),
            static_cast<DWORD>(image.size()), TRUE, 0x00030000, width, height, 0);
        CHECK(icon != nullptr);
        if (icon) {
            DestroyIcon(icon);
        }
    }
    // The loader finds it by its number, as the window class asks.
    HICON loaded = static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(101), IMAGE_ICON, 48, 48, 0));
    CHECK(loaded != nullptr);
    // Loaded without LR_SHARED, so it is ours to destroy.
    if (loaded) {
        DestroyIcon(loaded);
    }
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    CheckOutput();
    // 2 tells a wrong call from failed checks, for which CheckSummary returns 1.
    if (argc != 2) {
        std::fprintf(CheckOutput(), "usage: resource_check quarnet_mobile.exe\n");
        return 2;
    }
    testHeaders(argv[1]);
    testVersion(argv[1]);
    // Maps the file as data: none of its code runs and its DLLs are not loaded, so the engine need
    // not be present.
    HMODULE module = LoadLibraryExW(argv[1], nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    CHECK(module != nullptr);
    if (module) {
        testManifest(module);
        testIcon(module);
        FreeLibrary(module);
    }
    return CheckSummary("resource_check");
}
