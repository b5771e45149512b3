#include "door/chain_txt.h"

namespace door {

namespace {

// The names (lines 2 and 3) and the sysop (line 23) are cut to the buffers a common kit reads
// them into.
constexpr char kSource[] =
    "1\n{32}{name}\n{32}{name}\n\n0\n?\n0\n{mm}/{dd}/{yy}\n80\n24\n"     // 1-10
    "{level}\n0\n0\n1\n{local=0}1\n{seconds}\n\n\n\n{local=KB}{rate}\n"  // 11-20
    "{port}\n{board}\n{12}{sysop}\n{day-seconds}\n0\n0\n0\n0\n0\n8N1\n"  // 21-30
    "{rate}\n0\nN\nN\nN\n0\n0\n";                                        // 31-37
constexpr auto kLayout = layout::Compile<layout::CompiledSize(kSource)>(kSource);

}  // namespace

void WriteChainTxt(text::TextFile& target, const DropFacts& facts) {
  WriteLayout(target, kLayout.bytes, kKitLineCut, facts);
}

}  // namespace door
