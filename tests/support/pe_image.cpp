#include "pe_image.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace testing_support {

namespace {

struct Sections {
    const std::vector<char> &file;
    const IMAGE_SECTION_HEADER *first;
    int count;

    // The file offset of a relative virtual address, or 0.
    DWORD Offset(DWORD rva) const {
        for (int i = 0; i < count; ++i) {
            const IMAGE_SECTION_HEADER &s = first[i];
            if (rva >= s.VirtualAddress && rva < s.VirtualAddress + s.Misc.VirtualSize)
                return rva - s.VirtualAddress + s.PointerToRawData;
        }
        return 0;
    }
    template <class T> const T *At(DWORD rva) const {
        const DWORD offset = Offset(rva);
        return offset != 0 && offset + sizeof(T) <= file.size()
                   ? reinterpret_cast<const T *>(file.data() + offset)
                   : nullptr;
    }
    std::string String(DWORD rva) const {
        const DWORD offset = Offset(rva);
        return offset != 0 ? std::string(file.data() + offset) : std::string();
    }
};

} // namespace

PeImage ReadPeImage(const std::wstring &path) {
    PeImage image;
    std::vector<char> file;
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                0, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        file.resize(GetFileSize(handle, nullptr));
        DWORD read = 0;
        ReadFile(handle, file.data(), static_cast<DWORD>(file.size()), &read, nullptr);
        file.resize(read);
        CloseHandle(handle);
    }
    if (file.size() < sizeof(IMAGE_DOS_HEADER))
        return image;
    const auto *dos = reinterpret_cast<const IMAGE_DOS_HEADER *>(file.data());
    if (dos->e_magic != IMAGE_DOS_SIGNATURE ||
        static_cast<size_t>(dos->e_lfanew) + sizeof(IMAGE_NT_HEADERS32) > file.size())
        return image;
    const auto *nt = reinterpret_cast<const IMAGE_NT_HEADERS32 *>(file.data() + dos->e_lfanew);
    if (nt->Signature != IMAGE_NT_SIGNATURE ||
        nt->OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR32_MAGIC)
        return image;
    image.valid = true;
    image.machine = nt->FileHeader.Machine;
    image.subsystem = nt->OptionalHeader.Subsystem;
    image.isDll = (nt->FileHeader.Characteristics & IMAGE_FILE_DLL) != 0;
    image.largeAddressAware =
        (nt->FileHeader.Characteristics & IMAGE_FILE_LARGE_ADDRESS_AWARE) != 0;
    image.fileSize = static_cast<DWORD>(file.size());
    image.symbolCount =
        nt->FileHeader.PointerToSymbolTable != 0 ? nt->FileHeader.NumberOfSymbols : 0;
    const Sections sections{file, IMAGE_FIRST_SECTION(nt), nt->FileHeader.NumberOfSections};
    // Long names ("/4") are offsets into the string table behind the symbol table.
    const size_t strings =
        nt->FileHeader.PointerToSymbolTable +
        static_cast<size_t>(nt->FileHeader.NumberOfSymbols) * IMAGE_SIZEOF_SYMBOL;
    for (int i = 0; i < sections.count; ++i) {
        const auto *raw = reinterpret_cast<const char *>(sections.first[i].Name);
        std::string name(raw, strnlen(raw, IMAGE_SIZEOF_SHORT_NAME));
        const size_t offset = name.size() > 1 && name[0] == '/' ? std::stoul(name.substr(1)) : 0;
        if (offset != 0 && nt->FileHeader.PointerToSymbolTable != 0 &&
            strings + offset < file.size())
            name = std::string(
                file.data() + strings + offset,
                strnlen(file.data() + strings + offset, file.size() - strings - offset));
        image.sections.push_back(name);
    }

    const IMAGE_DATA_DIRECTORY &exportDir =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    if (const auto *exports = exportDir.Size
                                  ? sections.At<IMAGE_EXPORT_DIRECTORY>(exportDir.VirtualAddress)
                                  : nullptr) {
        for (DWORD i = 0; i < exports->NumberOfNames; ++i) {
            const auto *nameRva = sections.At<DWORD>(exports->AddressOfNames + 4 * i);
            const auto *ordinal = sections.At<WORD>(exports->AddressOfNameOrdinals + 2 * i);
            if (nameRva != nullptr && ordinal != nullptr)
                image.exportsByOrdinal[static_cast<WORD>(*ordinal + exports->Base)] =
                    sections.String(*nameRva);
        }
    }

    const IMAGE_DATA_DIRECTORY &importDir =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (DWORD rva = importDir.VirtualAddress; importDir.Size != 0;
         rva += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
        const auto *descriptor = sections.At<IMAGE_IMPORT_DESCRIPTOR>(rva);
        if (descriptor == nullptr || descriptor->Name == 0)
            break;
        std::string dll = sections.String(descriptor->Name);
        std::transform(dll.begin(), dll.end(), dll.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        std::vector<std::string> &functions = image.imports[dll];
        DWORD thunk = descriptor->OriginalFirstThunk ? descriptor->OriginalFirstThunk
                                                     : descriptor->FirstThunk;
        for (;; thunk += 4) {
            const auto *entry = sections.At<DWORD>(thunk);
            if (entry == nullptr || *entry == 0)
                break;
            if (*entry & IMAGE_ORDINAL_FLAG32)
                functions.push_back(std::string(1, '#').append(std::to_string(*entry & 0xFFFF)));
            else
                functions.push_back(sections.String(*entry + 2));
        }
    }
    return image;
}

std::string ReadManifest(const std::wstring &path) {
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (module == nullptr)
        return std::string();
    std::string text;
    if (HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24))) {
        HGLOBAL loaded = LoadResource(module, resource);
        const auto *data = static_cast<const char *>(LockResource(loaded));
        if (data != nullptr)
            text.assign(data, SizeofResource(module, resource));
    }
    FreeLibrary(module);
    return text;
}

} // namespace testing_support
