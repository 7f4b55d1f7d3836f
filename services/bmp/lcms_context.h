// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#pragma once

#include <lcms2.h>

#include <cstddef>

namespace bmp {

// What Little CMS may hold at once for one conversion: both profiles
// opened, their tables read and the transform built. An honest profile of
// the largest size read takes a few times its bytes; past this, a table's
// declared size is not what its bytes hold, and Little CMS's allocation
// fails, as it fails when memory runs out.
inline constexpr std::size_t kLittleCmsBudgetBytes = 48u << 20;

// A Little CMS context of our own, whose memory handler refuses an
// allocation that would take what it holds past its budget. Profiles,
// transforms and tone curves made through it (the *THR functions, or those
// that take their context from a profile) must be freed before it is.
// One thread: its count is not guarded.
class LittleCmsContext {
public:
    explicit LittleCmsContext(std::size_t budgetBytes = kLittleCmsBudgetBytes);
    ~LittleCmsContext();
    LittleCmsContext(const LittleCmsContext&) = delete;
    LittleCmsContext& operator=(const LittleCmsContext&) = delete;

    // Null where Little CMS could not make it.
    cmsContext get() const { return m_context; }
    std::size_t bytesHeld() const { return m_budget.held; }
    std::size_t mostBytesHeld() const { return m_budget.most; }

    struct Budget {
        std::size_t limit;
        std::size_t held = 0;
        std::size_t most = 0;
    };

private:
    Budget m_budget;
    cmsContext m_context = nullptr;
};

} // namespace bmp
