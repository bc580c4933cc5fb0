#pragma once

// Selects one of the model's two global processing chains: the one whose
// outputs are matched and the one whose outputs are merged.
enum class ChainIndex { Matching = 0, Merging = 1 };
