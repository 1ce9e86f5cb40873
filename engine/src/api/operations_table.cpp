#include "api.h"
#include "ops.h"

#include <array>

namespace kelvora::engine::api {

namespace {

constexpr std::array table {
    Operation { "read", op_read },
    Operation { "newModel", op_new_model },
    Operation { "check", op_check },
    Operation { "planCheck", op_plan_check },
    Operation { "scheduleCheck", op_schedule_check },
};

}

std::span<Operation const> operations()
{
    return table;
}

}
