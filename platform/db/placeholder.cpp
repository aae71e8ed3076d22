// placeholder until the folder has its first unit
