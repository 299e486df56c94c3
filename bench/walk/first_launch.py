#!/usr/bin/env python3
"""The first ten minutes, timed: a cold first launch on a fresh data folder in a real window,
driven as a new player would (mouse clicks on the consent dialog, PLAY, PLAY, the island card,
PLAY, the start panel's PLAY, then the gas held), timed from launch by watching the screen.
    DISPLAY=:NN bench/walk/first_launch.py build/release/app/skystunt
Needs an X server of 1280x720 (Xvfb) and xdotool and ImageMagick's import. Prints the seconds
and clicks to each step, to the first drive and to island 1's result panel."""
import subprocess, time, sys, os, shutil, tempfile
D=os.environ.get('DISPLAY', ':0')
env=dict(os.environ, DISPLAY=D)
data=tempfile.mkdtemp(prefix='skystunt-walk-')
shutil.rmtree(data, ignore_errors=True)
def px(x,y):
    out=subprocess.run(['import','-display',D,'-window','root','-crop',f'1x1+{x}+{y}','txt:-'],capture_output=True,text=True).stdout
    import re
    m=re.search(r'\((\d+),(\d+),(\d+)',out.splitlines()[-1])
    v=tuple(int(v) for v in m.groups()) if m else (0,0,0)
    return tuple(c//257 for c in v) if max(v)>255 else v
def green(c): return c[1]>130 and c[0]<100 and c[2]<130
def blue(c): return c[2]>200 and c[0]<60 and 110<c[1]<160
def wait(cond,x,y,timeout=30):
    t=time.time()
    while time.time()-t<timeout:
        if cond(px(x,y)): return True
        time.sleep(0.05)
    p.terminate()
    raise SystemExit(f'timeout waiting at {x},{y}: {px(x,y)}')
clicks=0
def click(x,y):
    global clicks
    subprocess.run(['xdotool','mousemove',str(x),str(y),'click','1'],env=env)
    clicks+=1
t0=time.time()
p=subprocess.Popen([sys.argv[1],'--data-dir',data],env=env,stdout=subprocess.DEVNULL,stderr=subprocess.DEVNULL)
marks=[]
def mark(what):
    marks.append((what,time.time()-t0,clicks)); print(f'{time.time()-t0:6.2f} s  {clicks} clicks  {what}',flush=True)
while subprocess.run(['xdotool','search','--onlyvisible','--class','.'],env=env,capture_output=True,text=True).stdout.strip()=='' and time.time()-t0<10: time.sleep(0.02)
wait(green,700,505); mark('consent dialog shown'); time.sleep(0.1); click(700,505)
wait(green,470,330); mark('main menu usable'); click(470,330)
wait(green,520,630); mark('vehicle selection usable'); click(520,630)
wait(blue,640,470); mark('level selection usable'); click(640,470)
wait(green,520,645); mark('island grid shown'); click(520,645)
wait(green,640,490,60); mark('level 1 instruction shown'); click(640,490)
time.sleep(0.3)
subprocess.run(['xdotool','keydown','Up'],env=env); mark('first drive (gas held)')
wait(green,775,570,90); mark('result panel of island 1')
subprocess.run(['xdotool','keyup','Up'],env=env)
p.terminate(); p.wait()
shutil.rmtree(data, ignore_errors=True)
