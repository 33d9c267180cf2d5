// The instruction-set loader on arbitrary file text: it either loads, with a consistent
// mnemonic index and a status text, or fails with a message that names the line.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "model/instruction_set.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    corvane::InstructionSet table;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto result = corvane::ParseInstructionSet(text, "fuzz.Dat", table);
    if (result.ok) {
        if (result.statusText.empty()) std::abort();
        for (const auto& [mnemonic, opcodes] : table.OpcodesByMnemonic)
            for (std::uint8_t op : opcodes)
                if (table.MnemonicOf[op] != mnemonic) std::abort();
    } else if (result.fatalMessage.find("line ") == std::string::npos) {
        std::abort();
    }
    return 0;
}
