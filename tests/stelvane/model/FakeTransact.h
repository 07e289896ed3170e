#pragma once

// A device behind the Transact seam, in memory: memory areas answer bus
// command 9 reads, writes and resets, command 2 the identification; every
// request is recorded as hex.

#include "Transact.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

class FakeTransact : public Transact
{
public:
    bool connected = true;
    std::map<uint8_t, std::vector<uint8_t>> areas;
    // What a read with a given sub-code answers for an area, where it differs
    // from the area's data (the reference 0x4E, the alternate 0x41).
    std::map<std::pair<uint8_t, uint8_t>, std::vector<uint8_t>> readsBySub;
    std::vector<uint8_t> identification = {0x78, 0x56, 0x34, 0x12, 0x34, 0x12};
    // Areas whose requests the device refuses (status 0x35).
    std::set<uint8_t> refused;
    std::vector<std::string> requests;

    bool LinkConnected() const override { return connected; }

    bool Exchange(TransactRequest &r) override
    {
        std::string hex;
        for (std::size_t i = 0; i < r.requestLength; ++i) {
            char b[4];
            std::snprintf(b, sizeof b, i ? " %02X" : "%02X", r.request[i]);
            hex += b;
        }
        requests.push_back(hex);
        std::vector<uint8_t> reply;
        r.status = 0;
        if (r.request[0] == 2) {
            reply = identification;
        } else if (r.request[0] == 9 && r.requestLength >= 3) {
            const uint8_t id = r.request[1], sub = r.request[2];
            if (refused.count(id)) {
                r.status = 0x35;
            } else if (!areas.count(id)) {
                r.status = 0x35;
            } else {
                std::vector<uint8_t> &data = areas[id];
                reply.push_back(id);
                if (const auto it = readsBySub.find({id, sub}); it != readsBySub.end()) {
                    reply.insert(reply.end(), it->second.begin(), it->second.end());
                } else if (sub == 0x40 || sub == 0x41) {
                    reply.insert(reply.end(), data.begin(), data.end());
                } else if (sub == 0x38 || sub == 0x18 || sub == 0x28) {
                    data.assign(r.request + 3, r.request + r.requestLength);
                } else if (sub == 0x3E || sub == 0x1E || sub == 0x2E) {
                    std::fill(data.begin(), data.end(), 0);
                } else {
                    reply.insert(reply.end(), data.begin(), data.end());
                }
            }
        }
        r.received = std::min(reply.size(), r.replyCapacity);
        if (r.received)
            std::memcpy(r.reply, reply.data(), r.received);
        return true;
    }
};
