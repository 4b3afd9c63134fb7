-- Tools > Summary: writes the current project's name, its local coordinates
-- and the number of its commands to the script messages of the Issues window.
-- A tool script runs its function main() once, in a fresh interpreter.

function main()
  local p = project()
  if p == nil then
    print("No project is open.")
    return
  end
  local d = p.definitions
  print(string.format("%s: local coordinates %dx%d, %d commands",
                      d.name, d.localCoord.x, d.localCoord.y, p.commands.count))
end
