#pragma once

// Gen2 block numbering: on an EPC class 1 Gen 2 tag a block is one 16-bit
// word and the blocks of the four banks share one range, bank * 64 + word.
namespace gen2 {
inline constexpr int WordsPerBank = 64;
inline constexpr int BytesPerWord = 2;
inline constexpr int blockNumber(int bank, int word)
{
    return bank * WordsPerBank + word;
}
// Block numbers of the fixed places: the passwords in the reserved bank 0,
// the protocol control word and the EPC in bank 1 (after the CRC word), the
// TID bank 2 and the user bank 3.
inline constexpr int KillPasswordBlock = blockNumber(0, 0);
inline constexpr int AccessPasswordBlock = blockNumber(0, 2);
inline constexpr int PcBlock = blockNumber(1, 1);
inline constexpr int EpcBlock = blockNumber(1, 2);
inline constexpr int TidBlock = blockNumber(2, 0);
inline constexpr int UserBlock = blockNumber(3, 0);
inline constexpr int LastBlock = blockNumber(3, WordsPerBank - 1);
} // namespace gen2
