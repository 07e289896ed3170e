#pragma once

#include <exception>

// Thrown by a port wait that sees the port being stopped (code 3). Only the
// stop at program end does that; the worker catches it and ends its thread.
// (The spelling is the design's.)
class CThreadExeption : public std::exception
{
public:
    static constexpr int PortStopped = 3;

    explicit CThreadExeption(int code)
        : m_code(code)
    {}
    int code() const { return m_code; }
    const char *what() const noexcept override { return "communication port stopped"; }

private:
    int m_code;
};
