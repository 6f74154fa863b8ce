// Test support: work done in a forked child without root's permission overrides, so that a mode
// of 0000 or 0500 means to it what it means to a player.
#pragma once

#include <linux/capability.h> // Required for: CAP_DAC_OVERRIDE, the capget/capset records
#include <sys/syscall.h>      // Required for: SYS_capget, SYS_capset
#include <sys/wait.h>         // Required for: waitpid
#include <unistd.h>           // Required for: fork, _exit, syscall

// Gives up the powers that pass every permission check; a player never has them.
inline void drop_permission_override() {
    __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (syscall(SYS_capget, &header, data) != 0) {
        return;
    }
    const unsigned drop =
        (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);
    data[0].effective &= ~drop;
    syscall(SYS_capset, &header, data);
}

// Runs work in a forked child without permission overrides; its exit status comes back.
template <typename Work> int in_child(Work work) {
    const pid_t pid = fork();
    if (pid == 0) {
        drop_permission_override();
        _exit(work());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
