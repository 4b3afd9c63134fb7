-- The throw creator's script: turns the throw set up in the Throw Creator into
-- three states. The thrower's start state hits with a throw; on a hit the
-- thrower goes to its throwing state and the opponent to the thrown state,
-- which runs in the thrower's states: there the opponent is held frame by
-- frame where the creator placed it, then released with its velocities and
-- falls.
--
-- makeThrow(throw, binds): throw holds StateDef, P1AnimStart, P1Anim, P2Anim,
-- XVelocity, YVelocity and BindCount; binds[1] .. binds[BindCount] hold X, Y
-- and SprPriority for each frame of the thrown animation.

local function number(value)
    if value == math.floor(value) then
        return string.format("%d", value)
    end
    return (string.format("%.3f", value):gsub("0+$", ""))
end

function makeThrow(throw, binds)
    local start = throw.StateDef
    local throwing = start + 1
    local thrown = start + 2
    local lines = {}
    local function add(...)
        for _, line in ipairs({...}) do lines[#lines + 1] = line end
    end
    local first = binds[1] or {X = 75, Y = 0, SprPriority = 0}

    add("; Throw: the start, which throws on a hit",
        "[Statedef " .. start .. "]",
        "type = S",
        "movetype = A",
        "physics = S",
        "anim = " .. throw.P1AnimStart,
        "ctrl = 0",
        "velset = 0,0",
        "",
        "[State " .. start .. ", Throw]",
        "type = HitDef",
        "trigger1 = AnimElem = 1",
        "attr = S, NT",
        "hitflag = M-",
        "priority = 1, Miss",
        "sparkno = -1",
        "p1sprpriority = 1",
        "p2sprpriority = " .. number(first.SprPriority),
        "p1facing = 1",
        "p2facing = 1",
        "p1stateno = " .. throwing,
        "p2stateno = " .. thrown,
        "guard.dist = 0",
        "fall = 1",
        "",
        "[State " .. start .. ", Missed]",
        "type = ChangeState",
        "trigger1 = AnimTime = 0",
        "value = 0",
        "ctrl = 1",
        "",
        "; Throw: the thrower",
        "[Statedef " .. throwing .. "]",
        "type = S",
        "movetype = A",
        "physics = N",
        "anim = " .. throw.P1Anim,
        "ctrl = 0",
        "velset = 0,0",
        "",
        "[State " .. throwing .. ", End]",
        "type = ChangeState",
        "trigger1 = AnimTime = 0",
        "value = 0",
        "ctrl = 1",
        "",
        "; Throw: the opponent, held by the thrower",
        "[Statedef " .. thrown .. "]",
        "type = A",
        "movetype = H",
        "physics = N",
        "velset = 0,0",
        "",
        "[State " .. thrown .. ", Animation]",
        "type = ChangeAnim2",
        "trigger1 = Time = 0",
        "value = " .. throw.P2Anim)

    for i = 1, throw.BindCount do
        local bind = binds[i]
        add("",
            "[State " .. thrown .. ", Hold " .. i .. "]",
            "type = BindToRoot",
            "trigger1 = AnimElemNo(0) = " .. i,
            "pos = " .. number(bind.X) .. ", " .. number(bind.Y),
            "facing = -1",
            "time = 1",
            "",
            "[State " .. thrown .. ", Priority " .. i .. "]",
            "type = SprPriority",
            "trigger1 = AnimElemNo(0) = " .. i,
            "value = " .. number(bind.SprPriority))
    end

    add("",
        "[State " .. thrown .. ", Release]",
        "type = VelSet",
        "trigger1 = AnimTime = 0",
        "x = " .. number(throw.XVelocity),
        "y = " .. number(throw.YVelocity),
        "",
        "[State " .. thrown .. ", Fall]",
        "type = SelfState",
        "trigger1 = AnimTime = 0",
        "value = 5050",
        "")
    return table.concat(lines, "\n")
end
