/*
 * Creates the text engine directly, for programs that link the rasteriser.
 */
#include "Otextengine.h"

std::unique_ptr<TTextEngine> NewTextEngine()
{
    return std::make_unique<OTextEngine>();
}
