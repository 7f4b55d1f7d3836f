// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#include "lcms_context.h"

#include <lcms2_plugin.h>

#include <cstdlib>
#include <cstring>

namespace bmp {

namespace {

using Budget = LittleCmsContext::Budget;

// Each block starts with what it cost and whose budget it counts in, so
// that a free finds both: Little CMS makes and frees the context itself
// through a stand-in context that carries no user data.
struct alignas(std::max_align_t) BlockHead {
    std::size_t size;
    Budget* budget;
};

void* Allocate(cmsContext context, cmsUInt32Number size)
{
    auto* budget = static_cast<Budget*>(cmsGetContextUserData(context));
    if (budget && size > budget->limit - budget->held)
        return nullptr;
    auto* head = static_cast<BlockHead*>(std::malloc(sizeof(BlockHead) + size));
    if (!head)
        return nullptr;
    *head = {size, budget};
    if (budget) {
        budget->held += size;
        if (budget->held > budget->most)
            budget->most = budget->held;
    }
    return head + 1;
}

void Free(cmsContext, void* block)
{
    if (!block)
        return;
    BlockHead* head = static_cast<BlockHead*>(block) - 1;
    if (head->budget)
        head->budget->held -= head->size;
    std::free(head);
}

void* Reallocate(cmsContext context, void* block, cmsUInt32Number size)
{
    if (!block)
        return Allocate(context, size);
    const BlockHead* head = static_cast<BlockHead*>(block) - 1;
    void* moved = Allocate(context, size);
    if (!moved)
        return nullptr;
    std::memcpy(moved, block, head->size < size ? head->size : size);
    Free(context, block);
    return moved;
}

cmsPluginMemHandler memoryHandler = {
    {cmsPluginMagicNumber, 2000, cmsPluginMemHandlerSig, nullptr},
    Allocate, Free, Reallocate, nullptr, nullptr, nullptr,
};

} // namespace

LittleCmsContext::LittleCmsContext(std::size_t budgetBytes)
    : m_budget{budgetBytes}
    , m_context(cmsCreateContext(&memoryHandler, &m_budget))
{
}

LittleCmsContext::~LittleCmsContext()
{
    if (m_context)
        cmsDeleteContext(m_context);
}

} // namespace bmp
